#!/usr/bin/env bash
# A fence's glass follows the compositing manager while Zandle runs: translucent with rounded
# corners while one runs, the opaque equivalent (never black corners) once it stops, and
# translucent again when one starts anew, without restarting Zandle.
source "$(dirname "$0")/lib/xsession.sh"
start_xsession 1440x900
wait_for_compositor
command -v xdotool >/dev/null || skip "xdotool is not installed"
command -v import >/dev/null || skip "imagemagick is not installed"

mkdir -p "$XDG_DATA_HOME/Zandle"
# Qt coordinates of the panel: (100, 300) to (400, 500).
cat >"$(ZANDLE_DOC)" <<JSON
{"version": 1, "settings": {"hasCompletedFirstRun": true}, "fences": [
 {"id": "6F1D2C3B-4A59-4E68-9D7C-0B1A2F3E4D61", "title": "Glass", "collapsed": false,
  "frame": {"x": 100, "y": 400, "width": 300, "height": 200}, "source": {"kind": "items", "items": []}}]}
JSON

# "r g b" of one screen pixel, 8 bits each.
pixel() { import -window root -crop "1x1+$1+$2" -depth 8 txt:- | sed -n '2s/^[^(]*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p'; }
corner() { pixel 100 300; }    # outside the rounded glass, inside the window
inside() { pixel 112 470; }    # the glass itself, away from its rim and content
compositor_pid() {
  local pid
  for pid in "${E2E_PIDS[@]}"; do
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = xcompmgr ] && echo "$pid"
  done
  return 0
}
xdotool mousemove 1400 880
desktop=$(corner)
[ -n "$desktop" ] || fail "could not read the screen"

zandle_start
wait_for '[ -n "$(fence_window Glass)" ]' 30 || fail "the fence did not appear"
wait_for '[ "$(corner)" = "$desktop" ]' 10 || fail "composited corner shows $(corner), not the desktop $desktop"
wait_for '[ "$(inside)" != "$desktop" ]' 10 || fail "no glass over the desktop"

# The compositor stops: the corner is painted opaque, like the glass, and not black.
pid=$(compositor_pid)
[ -n "$pid" ] || fail "no compositor to stop"
kill "$pid"
wait "$pid" 2>/dev/null || true
wait_for "! xwininfo -root -tree | grep '\"xcompmgr\"' >/dev/null" 10 || fail "xcompmgr did not stop"
wait_for '[ "$(corner)" = "$(inside)" ]' 10 || fail "without a compositor the corner shows $(corner), the glass $(inside)"
[ "$(corner)" != "0 0 0" ] || fail "black corner without a compositor"

# A compositor starts again: the corner shows the desktop again.
# A compositor started right after the last one ended may still find the screen redirected and
# leave at once: start it again until it holds the selection.
compositor_back() { xwininfo -root -tree | grep '"xcompmgr"' >/dev/null; }
for attempt in 1 2 3; do
  e2e_spawn xcompmgr
  wait_for compositor_back 5 && break
done
compositor_back || fail "xcompmgr did not start again"
wait_for '[ "$(corner)" = "$desktop" ]' 10 || fail "after the compositor came back the corner shows $(corner), not $desktop"
import -window root "$E2E_TMP/glass.png"
zandle_stop
echo "PASS"
