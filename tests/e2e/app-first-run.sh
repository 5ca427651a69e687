#!/usr/bin/env bash
# The real binary on a fresh home: the first fence, its window hints, a title-bar drag written
# back in document coordinates, and a second launch that adds nothing.
source "$(dirname "$0")/lib/xsession.sh"
start_xsession 1440x900
wait_for_compositor
command -v xdotool >/dev/null || skip "xdotool is not installed"

zandle_start
wait_for "grep -q '\"hasCompletedFirstRun\": true' '$(ZANDLE_DOC)'" 30 || fail "no saved first-run document"
wait_for '[ -n "$(fence_window 桌面)" ]' 30 || fail "the 桌面 fence window did not appear"
win=$(fence_window 桌面)

# Exactly one fence, 400 x 300, 60 in from the right and 80 below the top of the 1440 x 900
# screen: (980, 520) in document space, (980, 80) in X coordinates.
[ "$(grep -c '"title":' "$(ZANDLE_DOC)")" -eq 1 ] || fail "expected one fence: $(cat "$(ZANDLE_DOC)")"
[ "$(xdotool search --onlyvisible --name '^桌面$' | wc -l)" -eq 1 ] || fail "expected one fence window"
grep -q '"tint": "blue"' "$(ZANDLE_DOC)" || fail "the first fence is not blue"
[ "$(saved_frame 桌面)" = "980.0 520.0 400.0 300.0" ] || fail "saved frame: $(saved_frame 桌面)"
wait_for '[ "$(window_geometry '"$win"')" = "980 80 400 300" ]' 10 || fail "window at $(window_geometry "$win")"

# The first fence mirrors the Desktop folder once the portal is made.
wait_for "grep -q '\"kind\": \"folder\"' '$(ZANDLE_DOC)'" 10 || fail "the first fence is not a folder portal"

# Desktop-panel hints: below ordinary windows, skip taskbar and pager, on every workspace.
state=$(xprop -id "$win" _NET_WM_STATE)
for atom in _NET_WM_STATE_BELOW _NET_WM_STATE_SKIP_TASKBAR _NET_WM_STATE_SKIP_PAGER; do
  [[ $state == *"$atom"* ]] || fail "missing $atom in: $state"
done
if xprop -root _NET_SUPPORTED | grep _NET_WM_STATE_STICKY >/dev/null; then
  [[ $state == *_NET_WM_STATE_STICKY* ]] || fail "missing _NET_WM_STATE_STICKY in: $state"
fi
xprop -id "$win" _NET_WM_DESKTOP | grep '= 4294967295' >/dev/null || fail "not on all desktops: $(xprop -id "$win" _NET_WM_DESKTOP)"
# Under openbox (this session's window manager) the panels are desktop windows, which it leaves on
# screen when it shows the desktop; elsewhere they are NORMAL (app-show-desktop-*.sh).
xprop -id "$win" _NET_WM_WINDOW_TYPE | grep _NET_WM_WINDOW_TYPE_DESKTOP >/dev/null || fail "window type is not DESKTOP"
xprop -id "$win" WM_HINTS | grep 'input focus: False' >/dev/null || fail "the panel accepts focus"
wmctrl -s 2
wait_for "xprop -root _NET_CURRENT_DESKTOP | grep '= 2' >/dev/null" 10 || fail "could not switch workspace"
xwininfo -id "$win" | grep IsViewable >/dev/null || fail "the fence left with the old workspace"
wmctrl -s 0

# The glass is painted: blue tint inside the panel (below the empty portal's placeholder), the
# plain root outside.
wait_for "import -window root -crop 1x1+1100+360 txt:- | grep -i srgb >/dev/null" 10
pixel() { import -window root -crop "1x1+$1+$2" txt:- | sed -n 's/.*srgb(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p'; }
read -r r g b < <(pixel 1100 360)
[ "$b" -gt $((r + 40)) ] || fail "the panel is not painted blue glass: rgb $r $g $b"

# A drag on the title bar moves the window through the window manager (which may resist at
# edges, so the exact end is its choice); the saved frame follows in document coordinates.
drag_pointer 1096 95 900 200
moved_to() { read -r x y w h < <(window_geometry "$win"); [ "$x" -le 880 ] && [ "$y" -ge 130 ]; }
wait_for moved_to 10 || fail "the drag did not move the fence: $(window_geometry "$win")"
read -r x y w h < <(window_geometry "$win")
expected="$x.0 $((900 - y - h)).0 400.0 300.0"
wait_for '[ "$(saved_frame 桌面)" = "$expected" ]' 10 || fail "saved $(saved_frame 桌面), window $x $y $w $h"

# A double-click on the title bar rolls the fence up to its 30-point strip, top edge kept.
xdotool mousemove $((x + 50)) $((y + 12)) click --repeat 2 --delay 60 1
wait_for '[ "$(window_geometry '"$win"')" = "$x $y 400 30" ]' 10 || fail "rolled up: $(window_geometry "$win")"
wait_for "grep -q '\"collapsed\": true' '$(ZANDLE_DOC)'" 10 || fail "roll-up not saved"
xdotool mousemove $((x + 50)) $((y + 12)) click --repeat 2 --delay 60 1
wait_for '[ "$(window_geometry '"$win"')" = "$x $y 400 300" ]' 10 || fail "rolled out: $(window_geometry "$win")"

# The corner grip resizes with the top-left corner fixed; the stored frame and expanded height
# follow.
gx=$((x + 400 - 4 - 11)) gy=$((y + 300 - 4 - 11))
xdotool mousemove "$gx" "$gy" mousedown 1
for step in 1 2 3 4 5; do sleep 0.1; xdotool mousemove $((gx + step * 10)) $((gy + step * 8)); done
sleep 0.1
xdotool mouseup 1
wait_for '[ "$(window_geometry '"$win"')" = "$x $y 450 340" ]' 10 || fail "resized: $(window_geometry "$win")"
expected="$x.0 $((900 - y - 340)).0 450.0 340.0"
wait_for '[ "$(saved_frame 桌面)" = "$expected" ]' 10 || fail "saved after resize: $(saved_frame 桌面)"
grep -q '"expandedHeight": 340.0' "$(ZANDLE_DOC)" || fail "expanded height not remembered"

# SIGTERM runs the quit sequence (saves at once); a second launch adds nothing.
zandle_stop
grep -q '"collapsed": false' "$(ZANDLE_DOC)" || fail "the quit did not save the roll-out"
zandle_start
wait_for '[ -n "$(fence_window 桌面)" ]' 30 || fail "the fence did not come back"
win=$(fence_window 桌面)
wait_for '[ "$(window_geometry '"$win"')" = "$x $y 450 340" ]' 10 || fail "second launch at $(window_geometry "$win")"
[ "$(grep -c '"title":' "$(ZANDLE_DOC)")" -eq 1 ] || fail "the second launch added a fence"
[ "$(xdotool search --onlyvisible --name '^桌面$' | wc -l)" -eq 1 ] || fail "two fence windows"
zandle_stop
echo "PASS"
