#!/usr/bin/env bash
# Drawing a fence beside a real pcmanfm desktop: "框选新建围栏" from the tray menu covers the screen
# with an overlay above the fences, a drag around two desktop icons makes a fence "新围栏" of
# exactly that frame holding those two files, moved into its storage; Escape, a right click and a
# rectangle that is too small make no fence.
source "$(dirname "$0")/lib/xsession.sh"
source "$(dirname "$0")/lib/tray.sh"
source "$(dirname "$0")/lib/shellservice.sh"
command -v pcmanfm >/dev/null || skip "pcmanfm is not installed"
command -v trayer >/dev/null || skip "trayer is not installed"
command -v xdotool >/dev/null || skip "xdotool is not installed"
start_xsession 1280x800
wait_for_compositor

# Icons placed by hand, so their places are known: pcmanfm keeps each item's top-left corner, and
# the icon image is centred 58 right of and 31 below it.
desktop="$HOME/Desktop"
echo R >"$desktop/report.pdf"
echo N >"$desktop/My Notes.txt"
echo F >"$desktop/far.txt"
items="$XDG_CONFIG_HOME/pcmanfm/default/desktop-items-0.conf"
mkdir -p "$(dirname "$items")"
cat >"$items" <<'CONF'
[*]
wallpaper_mode=color
desktop_bg=#2f4f6f

[report.pdf]
x=120
y=100

[My Notes.txt]
x=300
y=44

[far.txt]
x=900
y=500
CONF
e2e_spawn pcmanfm --desktop --profile default
wait_for has_pcmanfm_desktop 15 || fail "pcmanfm did not show its desktop window"
# The icons are drawn where the places say (centres (178, 131), (358, 75), (958, 531)).
shot="$E2E_TMP/desktop.png"
icons_drawn() { import -window root "$shot" && icon_centred_at 178 131 "$shot" && icon_centred_at 358 75 "$shot"; }
wait_for icons_drawn 15 || fail "pcmanfm did not draw the icons where they were placed: $ICON_FOUND"

mkdir -p "$XDG_DATA_HOME/Zandle"
cat >"$(ZANDLE_DOC)" <<'DOC'
{"version": 1, "fences": [], "settings": {"hasCompletedFirstRun": true}}
DOC
start_xembed_tray
zandle_start
wait_for '[ -n "$(tray_icon)" ]' 30 || fail "no tray icon: $(cat "$E2E_TMP/zandle.log")"
icon=$(tray_icon)
read -r ix iy iw ih < <(window_geometry "$icon")

visible_windows() { xdotool search --onlyvisible --class '^Zandle$' 2>/dev/null | sort || true; }
# Opens the tray menu and chooses the entry $1 rows down.
choose_from_menu() {
  local before keys=() i
  before=$(visible_windows)
  xdotool mousemove $((ix + iw / 2)) $((iy + ih / 2)) click 1
  wait_for '[ -n "$(comm -13 <(echo "$before") <(visible_windows))" ]' 10 || fail "the tray menu did not open"
  for ((i = 0; i < $1; i++)); do keys+=(Down); done
  xdotool key "${keys[@]}" Return
}
overlay() { xdotool search --onlyvisible --name '^Zandle 框选新建围栏$' 2>/dev/null | head -1; }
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
begin_drawing() {
  choose_from_menu 2
  wait_for '[ -n "$(overlay)" ]' 10 || fail "choosing 框选新建围栏 showed no overlay: $(cat "$E2E_TMP/zandle.log")"
}

# ---- the overlay, its hint, and a rectangle being drawn ----
begin_drawing
read -r ox oy ow oh < <(window_geometry "$(overlay)")
[ "$ox $oy $ow $oh" = "0 0 1280 800" ] || fail "the overlay does not cover the screen: $ox $oy $ow $oh"
wait_for above_panel 10 || fail "the overlay is not above the fence: $(xprop -root _NET_CLIENT_LIST_STACKING)"
xprop -id "$(overlay)" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE || fail "the overlay is not kept above"
xprop -id "$(overlay)" WM_HINTS | grep -q 'accepts input or input focus: False' ||
  fail "the overlay would take the keyboard: $(xprop -id "$(overlay)" WM_HINTS)"
# The hint capsule: dark, centred near the top; the rest of the desktop shows through unchanged.
import -window root "$E2E_TMP/hint.png"
cp "$E2E_TMP/hint.png" "${ZANDLE_SCREENSHOT_DIR:-/tmp}/zandle-draw-hint.png" 2>/dev/null || true
# "r g b" of the pixel ($2, $3) of the picture $1.
pixel() { echo "$(convert "$1" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]" info:)"; }
# Share of the pixels in the band 30..50 below the top, around the centre, brighter than 20 %:
# nearly all on the bare desktop, only the text's inside the dark capsule.
bright_share() { convert "$1" -crop 240x20+520+30 +repage -colorspace gray -threshold 20% -format '%[fx:int(100*mean)]' info:; }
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
