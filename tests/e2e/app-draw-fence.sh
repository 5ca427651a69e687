#!/usr/bin/env bash
# Drawing a fence beside a real pcmanfm desktop: "框选新建围栏" from the tray menu covers the screen
# with an overlay above the fences, a drag around two desktop icons makes a fence "新围栏" of
# exactly that frame holding those two files, moved into its storage; Escape, a right click and a
# rectangle that is too small make no fence.
source "$(dirname "$0")/lib/xsession.sh"
source "$(dirname "$0")/lib/tray.sh"
source "$(dirname "$0")/lib/shellservice.sh"
source "$(dirname "$0")/lib/draw.sh"
command -v pcmanfm >/dev/null || skip "pcmanfm is not installed"
command -v trayer >/dev/null || skip "trayer is not installed"
command -v xdotool >/dev/null || skip "xdotool is not installed"
start_xsession 1280x800
wait_for_compositor

start_desktop_with_icons
shot=$DESKTOP_SHOT
start_zandle_with_tray

new_fences() { grep -c '"title": "新围栏"' "$(ZANDLE_DOC)" || true; }

# An empty fence first, so that the overlay is seen above a fence panel.
choose_from_menu 1
wait_for '[ -n "$(fence_window 新围栏)" ]' 10 || fail "no empty fence to draw over"
panel=$(fence_window 新围栏)
wait_for '[ "$(new_fences)" = 1 ]' 10 || fail "the empty fence was not saved"

# Where a window is in _NET_CLIENT_LIST_STACKING (bottom first).
stack_index() {
  local w i=0
  for w in $(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*#//; s/,//g'); do
    i=$((i + 1))
    if [ $((w)) -eq $(($1)) ]; then echo "$i"; return 0; fi
  done
  return 1
}
above_panel() {
  local o p
  o=$(stack_index "$(overlay)") && p=$(stack_index "$panel") && [ "$o" -gt "$p" ]
}

# ---- the overlay, its hint, and a rectangle being drawn ----
begin_drawing
read -r ox oy ow oh < <(window_geometry "$(overlay)")
[ "$ox $oy $ow $oh" = "0 0 1280 800" ] || fail "the overlay does not cover the screen: $ox $oy $ow $oh"
wait_for above_panel 10 || fail "the overlay is not above the fence: $(xprop -root _NET_CLIENT_LIST_STACKING)"
xprop -id "$(overlay)" _NET_WM_STATE | grep _NET_WM_STATE_ABOVE >/dev/null || fail "the overlay is not kept above"
xprop -id "$(overlay)" WM_HINTS | grep 'accepts input or input focus: False' >/dev/null ||
  fail "the overlay would take the keyboard: $(xprop -id "$(overlay)" WM_HINTS)"
# The hint capsule: dark, centred near the top; the rest of the desktop shows through unchanged.
import -window root "$E2E_TMP/hint.png"
cp "$E2E_TMP/hint.png" "${ZANDLE_SCREENSHOT_DIR:-/tmp}/zandle-draw-hint.png" 2>/dev/null || true
[ "$(bright_share "$shot")" -gt 90 ] || fail "the desktop behind the hint is not the plain colour expected"
[ "$(bright_share "$E2E_TMP/hint.png")" -lt 60 ] || fail "no dark hint capsule at the top centre"
read -r r g b < <(pixel "$E2E_TMP/hint.png" 640 400)
[ "$r $g $b" = "$(pixel "$shot" 640 400)" ] || fail "the overlay is not clear: $r $g $b"

# A hand's drag from (100, 40) to (420, 200) around report.pdf and My Notes.txt.
xdotool mousemove 100 40 mousedown 1
for step in 1 2 3 4 5 6 7 8; do
  sleep 0.05
  xdotool mousemove $((100 + 320 * step / 8)) $((40 + 160 * step / 8))
done
drawn_shown() {
  import -window root "$E2E_TMP/drawing.png" &&
    read -r r g b < <(pixel "$E2E_TMP/drawing.png" 260 190) && [ "$r $g $b" != "$(pixel "$shot" 260 190)" ]
}
wait_for drawn_shown 5 || fail "the rectangle being drawn is not shown"
cp "$E2E_TMP/drawing.png" "${ZANDLE_SCREENSHOT_DIR:-/tmp}/zandle-draw-rectangle.png" 2>/dev/null || true
xdotool mouseup 1
wait_for '[ -z "$(overlay)" ]' 10 || fail "the overlay stayed after the drag"

# The fence: exactly the drawn frame (document space: y from the bottom), both files inside.
wait_for '[ "$(new_fences)" = 2 ]' 10 || fail "no fence was made from the drawing: $(cat "$(ZANDLE_DOC)")"
# "x y width height id" of every fence (a fence's frame comes before its id in the sorted keys).
fence_frames() {
  awk '/"frame": \{/ {f=1; next} f && /\}/ {f=0; next}
    f {gsub(/[",]/, ""); v[$1]=$2 + 0; next}
    /^      "id": / {gsub(/[",]/, ""); print v["x:"], v["y:"], v["width:"], v["height:"], $2}' "$(ZANDLE_DOC)"
}
drawn_id() { fence_frames | awk '$1 == 100 && $2 == 600 && $3 == 320 && $4 == 160 {print $5}'; }
wait_for '[ -n "$(drawn_id)" ]' 10 || fail "no fence with the drawn frame: $(fence_frames)"
storage="$XDG_DATA_HOME/Zandle/FencedItems/$(drawn_id)"
gathered() {
  [ -f "$storage/report.pdf" ] && [ -f "$storage/My Notes.txt" ] &&
    grep -q '"fallbackName": "report.pdf"' "$(ZANDLE_DOC)" && grep -q '"fallbackName": "My Notes.txt"' "$(ZANDLE_DOC)"
}
wait_for gathered 15 || fail "the two icons were not gathered: $(ls -R "$XDG_DATA_HOME/Zandle") $(cat "$(ZANDLE_DOC)")"
[ "$(cat "$storage/report.pdf")" = R ] || fail "report.pdf changed on its way"
[ ! -e "$desktop/report.pdf" ] && [ ! -e "$desktop/My Notes.txt" ] || fail "the gathered files are still on the desktop"
[ -f "$desktop/far.txt" ] || fail "far.txt, outside the rectangle, was taken"
! grep -q '"fallbackName": "far.txt"' "$(ZANDLE_DOC)" || fail "far.txt was added"
[ "$(grep -c '"fallbackName"' "$(ZANDLE_DOC)")" -eq 2 ] || fail "more items than the two gathered: $(cat "$(ZANDLE_DOC)")"
wait_for '[ "$(xdotool search --onlyvisible --name "^新围栏\$" | wc -l)" -eq 2 ]' 10 || fail "the drawn fence has no window"
import -window root "$E2E_TMP/fence.png"
cp "$E2E_TMP/fence.png" "${ZANDLE_SCREENSHOT_DIR:-/tmp}/zandle-drawn-fence.png" 2>/dev/null || true

# ---- cancellations: none of them makes a fence, and each takes the overlay down ----
expect_no_new_fence() {
  wait_for '[ -z "$(overlay)" ]' 10 || fail "$1: the overlay stayed"
  sleep 0.5  # a fence, if one were made, is saved 0.4 s after the change
  [ "$(new_fences)" = 2 ] || fail "$1 made a fence"
}
begin_drawing
xdotool key Escape
expect_no_new_fence "Escape"

begin_drawing
xdotool mousemove 600 300 mousedown 1 mousemove 640 330 mousemove 700 370 mouseup 1
expect_no_new_fence "a 100 x 70 rectangle"

begin_drawing
xdotool mousemove 600 300 click 3
expect_no_new_fence "a right click"

[ -f "$desktop/far.txt" ] || fail "a cancelled drawing took far.txt"

# Escape was given back: it reaches the window that has the keyboard again.
xev -event keyboard -name zandle-e2e-keys >"$E2E_TMP/xev.log" 2>&1 &
E2E_PIDS+=("$!")
wait_for "xdotool search --onlyvisible --name '^zandle-e2e-keys\$'" 10 || fail "xev did not start"
xdotool windowactivate --sync "$(xdotool search --onlyvisible --name '^zandle-e2e-keys$' | head -1)"
xdotool key Escape
wait_for "grep -q 'Escape' '$E2E_TMP/xev.log'" 5 || fail "Escape is still taken after the drawing ended"
kill -0 "$ZANDLE_PID" || fail "zandle ended: $(cat "$E2E_TMP/zandle.log")"
zandle_stop
echo "PASS"
