#!/usr/bin/env bash
# An empty collection fence and an empty Desktop portal show their placeholders; each gives way
# to its items as soon as a file appears in its folder.
source "$(dirname "$0")/lib/xsession.sh"
start_xsession 1440x900
wait_for_compositor
command -v xdotool >/dev/null || skip "xdotool is not installed"

mkdir -p "$XDG_DATA_HOME/Zandle"
cat >"$XDG_DATA_HOME/Zandle/fences.json" <<DOC
{"version": 1, "settings": {"hasCompletedFirstRun": false}, "fences": [
 {"id": "6A1B2C3D-0000-4000-8000-00000000000B", "title": "收纳", "collapsed": false, "tint": "graphite",
  "frame": {"x": 100, "y": 520, "width": 400, "height": 300}, "source": {"kind": "items", "items": []}}]}
DOC

zandle_start
wait_for '[ -n "$(fence_window 收纳)" ]' 30 || fail "the collection fence did not appear: $(cat "$E2E_TMP/zandle.log")"
wait_for '[ -n "$(fence_window 桌面)" ]' 30 || fail "the Desktop portal did not appear"

# Light pixels (the placeholder's symbol and text, white over the glass) in a band across the
# middle of a fence at X ($1, 80), below where a first row of items would have its names.
white_pixels() {
  import -window root -crop "300x80+$(($1 + 50))+$((80 + 140))" -depth 8 -format %c histogram:info:- |
    awk -F: '{ split($2, c, /[(),]/); if (c[2] > 170 && c[3] > 170 && c[4] > 170) n += $1 } END { print n + 0 }'
}
wait_for '[ "$(white_pixels 100)" -gt 40 ]' 15 || fail "no placeholder in the empty collection fence: $(white_pixels 100)"
wait_for '[ "$(white_pixels 980)" -gt 40 ]' 15 || fail "no placeholder in the empty portal: $(white_pixels 980)"
import -window root "$E2E_TMP/empty.png"
[ -n "${ZANDLE_SCREENSHOT_DIR:-}" ] && cp "$E2E_TMP/empty.png" "$ZANDLE_SCREENSHOT_DIR/fences-empty.png"

# A file on the Desktop replaces the portal's placeholder with its item.
printf 'hello\n' >"$HOME/Desktop/hello.txt"
wait_for '[ "$(white_pixels 980)" -lt 10 ]' 15 || fail "the portal's placeholder stayed: $(white_pixels 980)"
# Its page icon is drawn in the first cell instead (icon square at 33..97 x 44..108 of the fence).
icon_pixels() {
  import -window root -crop "64x64+$(($1 + 33))+$((80 + 44))" -depth 8 -format %c histogram:info:- |
    awk -F: '{ split($2, c, /[(),]/); if (c[2] > 200 && c[3] > 200 && c[4] > 200) n += $1 } END { print n + 0 }'
}
wait_for '[ "$(icon_pixels 980)" -gt 100 ]' 15 || fail "no icon for the new file: $(icon_pixels 980)"

# A file put into the collection's storage folder, as a file manager would, does the same there.
storage="$XDG_DATA_HOME/Zandle/FencedItems/6A1B2C3D-0000-4000-8000-00000000000B"
mkdir -p "$storage"
printf 'kept\n' >"$storage/kept.txt"
wait_for '[ "$(white_pixels 100)" -lt 10 ]' 15 || fail "the collection's placeholder stayed: $(white_pixels 100)"
wait_for '[ "$(icon_pixels 100)" -gt 100 ]' 15 || fail "no icon in the collection: $(icon_pixels 100)"
import -window root "$E2E_TMP/filled.png"
[ -n "${ZANDLE_SCREENSHOT_DIR:-}" ] && cp "$E2E_TMP/filled.png" "$ZANDLE_SCREENSHOT_DIR/fences-filled.png"
zandle_stop
echo "PASS"
