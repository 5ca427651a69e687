#!/usr/bin/env bash
# Files in a fence's storage folder show as items with their pictures and names; the Desktop
# portal shows the Desktop's files; a double-click opens a file with its default application;
# revealing opens the containing folder where no file manager answers over D-Bus; the item
# menu's "移到回收站" (Move to Trash) puts the file in the freedesktop Trash.
source "$(dirname "$0")/lib/xsession.sh"
start_xsession 1440x900
wait_for_compositor
command -v xdotool >/dev/null || skip "xdotool is not installed"
command -v convert >/dev/null || skip "imagemagick is not installed"
command -v xdg-mime >/dev/null || skip "xdg-utils is not installed"

# A collection fence at X (100, 80), 400 x 300; the first run adds the Desktop portal beside it.
fence=6A1B2C3D-0000-4000-8000-00000000000A
mkdir -p "$XDG_DATA_HOME/Zandle"
cat >"$XDG_DATA_HOME/Zandle/fences.json" <<DOC
{"version": 1, "settings": {"hasCompletedFirstRun": false}, "fences": [
 {"id": "$fence", "title": "收纳", "collapsed": false, "tint": "purple",
  "frame": {"x": 100, "y": 520, "width": 400, "height": 300}, "source": {"kind": "items", "items": []}}]}
DOC
convert -size 96x64 xc:'#30a0f0' "$HOME/Desktop/sky.png"
printf 'notes\n' >"$HOME/Desktop/notes.txt"
mkdir -p "$HOME/Desktop/Projects"

# A stand-in default application for plain text: it writes down what it was asked to open.
mkdir -p "$XDG_DATA_HOME/applications"
cat >"$E2E_TMP/opener.sh" <<EOS
#!/bin/sh
printf '%s\n' "\$@" >>"$E2E_TMP/opened"
EOS
chmod +x "$E2E_TMP/opener.sh"
cat >"$XDG_DATA_HOME/applications/zandle-test-opener.desktop" <<EOS
[Desktop Entry]
Type=Application
Name=Test opener
Exec=$E2E_TMP/opener.sh %f
MimeType=text/plain;inode/directory;
EOS
xdg-mime default zandle-test-opener.desktop text/plain
xdg-mime default zandle-test-opener.desktop inode/directory

zandle_start
wait_for '[ -n "$(fence_window 收纳)" ]' 30 || fail "the collection fence did not appear: $(cat "$E2E_TMP/zandle.log")"
wait_for '[ -n "$(fence_window 桌面)" ]' 30 || fail "the Desktop portal did not appear"
storage="$XDG_DATA_HOME/Zandle/FencedItems/$fence"
wait_for "[ -d '$storage' ]" 10 || fail "no storage folder"

# Files reaching the storage folder become items: a red photo first, a green one, a text file.
convert -size 120x80 xc:'#e02020' "$storage/a-red.png"
convert -size 80x80 xc:'#20c040' "$storage/b-green.jpg"
printf 'hello\n' >"$storage/c-read me please, this name is long enough to wrap twice.txt"
wait_for "[ \$(grep -c '\"managed\": true' '$(ZANDLE_DOC)') -eq 3 ]" 15 || fail "the stored files did not become items"

pixel() {
  import -window root -crop "1x1+$1+$2" -depth 8 txt:- | sed -n '2s/^[^(]*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p'
}
# Grid geometry: S = 64, 400 wide -> 4 columns of 86, 4 apart, centred: the first cell spans
# x 22..108 of the fence, its icon the square 33..97 x 44..108 (title 30 + inset 10 + padding 4).
# The icon centres of the first three cells, in screen coordinates:
cell_x=(165 255 345) icon_y=156
# The cell whose icon centre shows the colour that $1 tests for ("red" or "green"), or nothing.
is_red() { [ "$1" -gt 180 ] && [ "$2" -lt 90 ] && [ "$3" -lt 90 ]; }
is_green() { [ "$2" -gt 150 ] && [ "$1" -lt 100 ] && [ "$3" -lt 120 ]; }
cell_showing() {
  local i r g b
  for i in 0 1 2; do
    read -r r g b < <(pixel "${cell_x[$i]}" "$icon_y")
    if "is_$1" "$r" "$g" "$b"; then echo "$i"; return 0; fi
  done
  return 1
}
wait_for "cell_showing red" 15 || fail "no cell shows the red thumbnail"
wait_for "cell_showing green" 15 || fail "no cell shows the green thumbnail"
red=$(cell_showing red) green=$(cell_showing green)
text=$((3 - red - green))
[ "$red" != "$green" ] || fail "red and green in one cell"
# The Desktop portal lists its three entries: the picture's blue thumbnail is among them.
blue_somewhere() { import -window root -crop 400x300+980+80 -depth 8 -format %c histogram:info:- | grep -i '#30A0F0' >/dev/null; }
wait_for blue_somewhere 15 || fail "the portal does not show the Desktop's picture"
import -window root "$E2E_TMP/items.png"
[ -n "${ZANDLE_SCREENSHOT_DIR:-}" ] && cp "$E2E_TMP/items.png" "$ZANDLE_SCREENSHOT_DIR/fence-items.png"

# Hover the first item, select the second: both highlights show (white over the glass).
xdotool mousemove "${cell_x[$green]}" $((icon_y + 40)) click 1
xdotool mousemove "${cell_x[$red]}" $((icon_y + 40))
# Beside an icon, inside its cell: the selected cell is lighter than the hovered one, which is
# lighter than a plain one.
brightness() { read -r r g b < <(pixel $(($1 - 38)) 130); echo $((r + g + b)); }
highlights_shown() { [ "$(brightness "${cell_x[$green]}")" -gt "$(brightness "${cell_x[$red]}")" ] &&
  [ "$(brightness "${cell_x[$red]}")" -gt "$(brightness "${cell_x[$text]}")" ]; }
wait_for highlights_shown 10 || fail "selection and hover highlights: $(brightness "${cell_x[$green]}") $(brightness "${cell_x[$red]}") $(brightness "${cell_x[$text]}")"
import -window root "$E2E_TMP/selected.png"
[ -n "${ZANDLE_SCREENSHOT_DIR:-}" ] && cp "$E2E_TMP/selected.png" "$ZANDLE_SCREENSHOT_DIR/fence-selected.png"

# Double-click on the text file (third cell) opens it with the default application.
text_file=$(ls "$storage"/c-*.txt)
xdotool mousemove "${cell_x[$text]}" "$icon_y" click --repeat 2 --delay 80 1
wait_for "grep -qF '$text_file' '$E2E_TMP/opened'" 20 || fail "double-click did not open the file: $(cat "$E2E_TMP/opened" 2>/dev/null)"

# "在文件管理器中显示" without a file manager on the session bus opens the folder that holds the file.
xdotool mousemove "${cell_x[$green]}" "$icon_y" click 3
sleep 0.5
xdotool key Down Down Return
wait_for "grep -qxF '$storage' '$E2E_TMP/opened'" 20 || fail "reveal did not open the containing folder: $(cat "$E2E_TMP/opened")"

# The item menu of the red picture: 打开, 在文件管理器中显示, —, 移到桌面, 移到回收站.
xdotool mousemove "${cell_x[$red]}" "$icon_y" click 3
sleep 0.5
xdotool key Down Down Down Down Return
trash="$XDG_DATA_HOME/Trash"
wait_for "[ -f '$trash/files/a-red.png' ]" 15 || fail "the file is not in the Trash: $(ls -R "$XDG_DATA_HOME" | head -40)"
[ -f "$trash/info/a-red.png.trashinfo" ] || fail "no .trashinfo for the trashed file"
grep -q "^Path=$storage/a-red.png\$" "$trash/info/a-red.png.trashinfo" || fail "the .trashinfo names another path: $(cat "$trash/info/a-red.png.trashinfo")"
[ ! -e "$storage/a-red.png" ] || fail "the file is still in the storage folder"
# The storage watcher drops the item, and the grid no longer shows it.
wait_for "[ \$(grep -c '\"managed\": true' '$(ZANDLE_DOC)') -eq 2 ]" 15 || fail "the trashed item stayed in the fence"
wait_for "! cell_showing red" 10 || fail "the grid still shows the trashed picture"
cell_showing green >/dev/null || fail "the green picture went with it"

zandle_stop
echo "PASS"
