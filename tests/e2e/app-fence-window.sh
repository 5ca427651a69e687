#!/usr/bin/env bash
# Fence windows on a desktop whose screens changed while Zandle was not running: unreachable
# fences come back at start-up, a long title does not widen its fence, the title-bar drag keeps
# the pressed point under the pointer, tooltips show on the never-active panels, a rename gives
# the keyboard back to the window the user was in, and stderr carries Zandle's lines only.
source "$(dirname "$0")/lib/xsession.sh"
start_xsession 1440x900
wait_for_compositor
command -v xdotool >/dev/null || skip "xdotool is not installed"
command -v xmessage >/dev/null || skip "xmessage is not installed"

# A session has a runtime folder; without one Qt rightly warns, and stderr is checked below.
export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"

long="Quarterly reports and tax forms receipts and everything else: 2026"
[ "${#long}" -eq 66 ] || fail "the long title has ${#long} characters"
mkdir -p "$XDG_DATA_HOME/Zandle"
cat >"$(ZANDLE_DOC)" <<JSON
{
  "version": 1,
  "settings": {"hasCompletedFirstRun": true},
  "fences": [
    {"id": "6F1D2C3B-4A59-4E68-9D7C-0B1A2F3E4D51", "title": "远方", "collapsed": false,
     "frame": {"x": -3000, "y": 4000, "width": 400, "height": 300},
     "source": {"kind": "items", "items": []}},
    {"id": "6F1D2C3B-4A59-4E68-9D7C-0B1A2F3E4D52", "title": "高处", "collapsed": false,
     "frame": {"x": 500, "y": 860, "width": 300, "height": 200},
     "source": {"kind": "items", "items": []}},
    {"id": "6F1D2C3B-4A59-4E68-9D7C-0B1A2F3E4D53", "title": "$long", "collapsed": false,
     "frame": {"x": 100, "y": 100, "width": 400, "height": 300}, "tint": "blue", "cornerRadius": 30,
     "source": {"kind": "items", "items": []}}
  ]
}
JSON

pixel() { import -window root -crop "1x1+$1+$2" txt:- | sed -n 's/.*srgb(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p'; }
# The bare desktop where the corner of the third fence will be, for comparison.
corner_points=("493 794" "492 794" "493 793" "494 793")
bare=()
for point in "${corner_points[@]}"; do
  # shellcheck disable=SC2086
  bare+=("$(pixel $point)")
done

zandle_start
for title in 远方 高处 "$long"; do
  wait_for '[ -n "$(fence_window "$title")" ]' 30 || fail "the window of $title did not appear"
done
far=$(fence_window 远方) high=$(fence_window 高处) wide=$(fence_window "$long")

# A fence saved at (-3000, 4000), off every screen, opens 40 in from the left and 60 below the
# top; one whose title bar was above the top comes down until it shows. Both are saved so.
wait_for '[ "$(window_geometry '"$far"')" = "40 60 400 300" ]' 10 || fail "远方 at $(window_geometry "$far")"
wait_for '[ "$(window_geometry '"$high"')" = "500 0 300 200" ]' 10 || fail "高处 at $(window_geometry "$high")"
wait_for '[ "$(saved_frame 远方)" = "40.0 540.0 400.0 300.0" ]' 10 || fail "远方 saved $(saved_frame 远方)"
wait_for '[ "$(saved_frame 高处)" = "500.0 700.0 300.0 200.0" ]' 10 || fail "高处 saved $(saved_frame 高处)"

# The 66-character title is cut to the fence's 400 pixels; neither window nor document widen.
[ "$(window_geometry "$wide")" = "100 500 400 300" ] || fail "the long title moved or widened its fence: $(window_geometry "$wide")"
[ "$(saved_frame "$long")" = "100.0 100.0 400.0 300.0" ] || fail "the long title changed the saved frame: $(saved_frame "$long")"
import -window root "$E2E_TMP/long-title.png"
cp "$E2E_TMP/long-title.png" "${ZANDLE_SCREENSHOT_DIR:-$E2E_TMP}/fence-window-long-title.png" 2>/dev/null || true
# Outside the corner of radius 30 nothing of the fence shows, grip included: the points where a
# grip 4 pixels in from the corner would draw show the bare desktop.
for i in "${!corner_points[@]}"; do
  # shellcheck disable=SC2086
  now=$(pixel ${corner_points[$i]})
  [ "$now" = "${bare[$i]}" ] || fail "painted outside the rounded corner at ${corner_points[$i]}: $now, bare ${bare[$i]}"
done

# Tooltips: the pointer rests on the roll-up button (43 in from the right, 15 down).
# Whether Zandle shows a window of the given _NET_WM_WINDOW_TYPE_$1.
shows_window_of_type() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$ZANDLE_PID" 2>/dev/null); do
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep "_NET_WM_WINDOW_TYPE_$1" >/dev/null && return 0
  done
  return 1
}
tooltip_shown() { shows_window_of_type TOOLTIP; }
xdotool mousemove $((100 + 400 - 43)) $((500 + 15))
sleep 0.1
xdotool mousemove $((100 + 400 - 44)) $((500 + 15))
wait_for tooltip_shown 10 || fail "no tooltip over the roll-up button"
xdotool mousemove 1000 850
wait_for '! tooltip_shown' 10 || fail "the tooltip did not go"

# The drag: pressed 60 in and 12 down, the window moves exactly as far as the pointer.
xdotool mousemove 160 512 mousedown 1
for step in 1 2 3 4 5 6 7 8; do sleep 0.1; xdotool mousemove $((160 + step * 25)) $((512 - step * 20)); done
sleep 0.2
xdotool mouseup 1
wait_for '[ "$(window_geometry '"$wide"')" = "300 340 400 300" ]' 10 || fail "the drag slipped: $(window_geometry "$wide")"
wait_for '[ "$(saved_frame "$long")" = "300.0 260.0 400.0 300.0" ]' 10 || fail "dragged frame saved as $(saved_frame "$long")"

# Renaming takes the keyboard and gives it back to the window the user was in, on Return and on
# Escape alike.
e2e_spawn xmessage -geometry 300x100+1000+700 "an ordinary window"
wait_for '[ -n "$(xdotool search --onlyvisible --class xmessage | head -1)" ]' 10 || fail "no ordinary window"
peer=$(xdotool search --onlyvisible --class xmessage | head -1)
# Whether a window of Zandle's (the menu) has its top-left corner at ($1, $2).
menu_open_at() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$ZANDLE_PID" 2>/dev/null); do
    [[ "$(window_geometry "$w")" == "$1 $2 "* ]] && return 0
  done
  return 1
}
active_is() { [ "$(($(xdotool getactivewindow 2>/dev/null || echo 0)))" -eq "$(($1))" ]; }
rename_with() {
  xdotool windowactivate "$peer"
  wait_for "active_is $peer" 10 || fail "could not activate the ordinary window"
  # The fence menu from the title bar of 远方 (at 40, 60); its first entry is "重命名…".
  xdotool mousemove 120 72 click 3
  wait_for "menu_open_at 120 72" 10 || fail "the fence menu did not open"
  xdotool mousemove 150 82 click 1
  wait_for "active_is $far" 10 || fail "renaming did not take the keyboard: $(xprop -root _NET_ACTIVE_WINDOW)"
  xdotool type --delay 20 "$1"
  xdotool key "$2"
  wait_for "active_is $peer" 10 || fail "after $2 the keyboard stayed with $(xprop -root _NET_ACTIVE_WINDOW)"
}
rename_with "Renamed" Return
wait_for '[ -n "$(fence_window Renamed)" ]' 10 || fail "the new title is not shown"
wait_for "grep -q '\"title\": \"Renamed\"' '$(ZANDLE_DOC)'" 10 || fail "the new title was not saved"
far=$(fence_window Renamed)
rename_with "Ignored" Escape

zandle_stop
grep -q '"title": "Renamed"' "$(ZANDLE_DOC)" || fail "the renamed fence is gone"
if grep -q '"title": "Ignored"' "$(ZANDLE_DOC)"; then fail "Escape saved the draft"; fi
# Only Zandle's own diagnostics reach stderr.
if grep -v '^Zandle: ' "$E2E_TMP/zandle.log" | grep . >/dev/null; then
  fail "stderr carries other lines: $(grep -v '^Zandle: ' "$E2E_TMP/zandle.log" | head -5)"
fi
echo "PASS"
