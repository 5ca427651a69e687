#!/usr/bin/env bash
# A fence moved just before a logout keeps its new place: the quit sequence waits for the save
# that the writer thread makes, with a document of 40 fences of 50 items each, and nothing else
# in the document is lost on the way.
source "$(dirname "$0")/lib/xsession.sh"
start_xsession 1440x900
wait_for_compositor
command -v xdotool >/dev/null || skip "xdotool is not installed"

mkdir -p "$XDG_DATA_HOME/Zandle"
{
  echo '{"version": 1, "settings": {"hasCompletedFirstRun": true}, "fences": ['
  for f in $(seq 1 40); do
    title="Shelf $f" x=$((600 + f * 10)) y=$((100 + f * 5))
    [ "$f" -eq 1 ] && title="Moved" x=100 y=500
    printf '{"id": "6F1D2C3B-4A59-4E68-9D7C-%012d", "title": "%s", "collapsed": false, "zIndex": %d,\n' "$f" "$title" "$f"
    printf ' "frame": {"x": %d, "y": %d, "width": 400, "height": 300}, "source": {"kind": "items", "items": [\n' "$x" "$y"
    for i in $(seq 1 50); do
      [ "$i" -gt 1 ] && echo ','
      printf '  {"id": "7A1D2C3B-4A59-4E68-%04d-%012d", "bookmark": "WkJNAQAAAAA=", "fallbackName": "report %d-%d.pdf", "addedAt": "2026-05-01T08:30:00Z", "managed": false}' "$f" "$i" "$f" "$i"
    done
    echo ']}}'
    [ "$f" -lt 40 ] && echo ','
  done
  echo ']}'
} >"$(ZANDLE_DOC)"

zandle_start
wait_for '[ -n "$(fence_window Moved)" ]' 30 || fail "the window of Moved did not appear"
moved=$(fence_window Moved)
wait_for '[ "$(window_geometry '"$moved"')" = "100 100 400 300" ]' 10 || fail "Moved opened at $(window_geometry "$moved")"

# Drag the title bar 200 right and 100 down.
xdotool mousemove 160 112 mousedown 1
for step in 1 2 3 4 5 6 7 8 9 10; do sleep 0.05; xdotool mousemove $((160 + step * 20)) $((112 + step * 10)); done
xdotool mouseup 1
# Wherever the drag left it (the first steps go to the drag threshold), it is not where it was.
wait_for '[ "$(window_geometry '"$moved"')" != "100 100 400 300" ]' 10 || fail "the drag did not move Moved"
stable() { local a; a=$(window_geometry "$moved"); sleep 0.05; [ "$a" = "$(window_geometry "$moved")" ]; }
wait_for stable 10 || fail "Moved kept moving"
read -r gx gy gw gh <<<"$(window_geometry "$moved")"
import -window root "${E2E_SHOT:-$E2E_TMP/moved.png}"

# Quit at once, well inside the 0.4 s after the last change in which no save has run yet: only
# the quit sequence's save can hold the new place.
sleep 0.1
zandle_stop
# Document space: y up from the bottom of the 900-pixel screen.
expected="$gx.0 $((900 - gy - gh)).0 $gw.0 $gh.0"
[ "$(saved_frame Moved)" = "$expected" ] || fail "Moved was saved at $(saved_frame Moved), shown at $expected"
items=$(grep -c '"fallbackName"' "$(ZANDLE_DOC)")
[ "$items" -eq 2000 ] || fail "the saved document holds $items items, not 2000"
echo "PASS"
