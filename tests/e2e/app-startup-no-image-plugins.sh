#!/usr/bin/env bash
# Start-up shows every fence without loading an image format plugin (each would map a codec
# library nobody needs yet), and the application's own icon still shows where it is used: in the
# "Zandle" submenu of a fence menu when no tray runs.
source "$(dirname "$0")/lib/xsession.sh"
start_xsession 1440x900
wait_for_compositor
command -v xdotool >/dev/null || skip "xdotool is not installed"

mkdir -p "$XDG_DATA_HOME/Zandle"
cat >"$XDG_DATA_HOME/Zandle/fences.json" <<DOC
{"version": 1, "settings": {"hasCompletedFirstRun": true}, "fences": [
 {"id": "6A1B2C3D-0000-4000-8000-000000000001", "title": "一", "collapsed": false, "tint": "neutral",
  "frame": {"x": 20, "y": 690, "width": 260, "height": 190}, "source": {"kind": "items", "items": []}},
 {"id": "6A1B2C3D-0000-4000-8000-000000000002", "title": "二", "collapsed": true, "tint": "mint",
  "frame": {"x": 600, "y": 690, "width": 260, "height": 190}, "source": {"kind": "items", "items": []}}]}
DOC

zandle_start
wait_for '[ -n "$(fence_window 一)" ] && [ -n "$(fence_window 二)" ]' 30 ||
  fail "the fences did not appear: $(cat "$E2E_TMP/zandle.log")"

# Light pixels of the empty fence's placeholder: the fence has been painted.
white_pixels() {
  import -window root -crop "200x60+50+110" -depth 8 -format %c histogram:info:- |
    awk -F: '{ split($2, c, /[(),]/); if (c[2] > 170 && c[3] > 170 && c[4] > 170) n += $1 } END { print n + 0 }'
}
wait_for '[ "$(white_pixels)" -gt 40 ]' 15 || fail "the empty fence was not painted: $(white_pixels)"

plugins() { grep -c '/imageformats/' "/proc/$ZANDLE_PID/maps" || true; }
[ "$(plugins)" -eq 0 ] || fail "image format plugins loaded at start-up: $(grep /imageformats/ "/proc/$ZANDLE_PID/maps")"

# The fence menu (right click on the title bar) ends with the "Zandle" submenu and its icon, a
# blue picture; nothing else in that corner of the screen is blue.
blue_pixels() {
  import -window root -crop "170x240+115+28" -depth 8 -format %c histogram:info:- |
    awk -F: '{ split($2, c, /[(),]/); if (c[4] > 170 && c[2] < 120 && c[4] - c[2] > 80) n += $1 } END { print n + 0 }'
}
[ "$(blue_pixels)" -lt 5 ] || fail "blue pixels before the menu opened: $(blue_pixels)"
xdotool mousemove 120 32 click 3
wait_for '[ "$(blue_pixels)" -gt 20 ]' 10 || fail "no application icon in the fence menu: $(blue_pixels)"
import -window root "$E2E_TMP/menu.png"
[ -n "${ZANDLE_SCREENSHOT_DIR:-}" ] && cp "$E2E_TMP/menu.png" "$ZANDLE_SCREENSHOT_DIR/fence-menu-icon.png"
[ "$(plugins)" -eq 0 ] || fail "showing the icon loaded image format plugins"
xdotool key Escape
zandle_stop
echo "PASS"
