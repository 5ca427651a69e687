#!/usr/bin/env bash
# A second launch on the same data folder leaves at once, says so, and changes nothing: the first
# instance's fences stay on screen and in the document.
source "$(dirname "$0")/lib/xsession.sh"
start_xsession 1440x900
wait_for_compositor
command -v xdotool >/dev/null || skip "xdotool is not installed"

zandle_start
first=$ZANDLE_PID
wait_for "grep -q '\"hasCompletedFirstRun\": true' '$(ZANDLE_DOC)'" 30 || fail "no saved first-run document"
wait_for '[ -n "$(fence_window 桌面)" ]' 30 || fail "the 桌面 fence window did not appear"
win=$(fence_window 桌面)
before=$(cat "$(ZANDLE_DOC)")

# The second launch, with the same environment, as a user double-clicking the launcher again.
rc=0
in_zandle_locale timeout 20 "$ZANDLE_BIN" >"$E2E_TMP/second.log" 2>&1 || rc=$?
[ "$rc" -eq 0 ] || fail "the second instance exited with $rc: $(cat "$E2E_TMP/second.log")"
[ "$(cat "$E2E_TMP/second.log")" = "Zandle: already running" ] || fail "second instance said: $(cat "$E2E_TMP/second.log")"
kill -0 "$first" 2>/dev/null || fail "the first instance ended"
[ "$(xdotool search --onlyvisible --name '^桌面$' | wc -l)" -eq 1 ] || fail "a second fence window appeared"

# The first instance keeps working and saving: a drag of its fence reaches the document.
drag_pointer 1096 95 900 200
moved_to() { read -r x y w h < <(window_geometry "$win"); [ "$x" -le 880 ] && [ "$y" -ge 130 ]; }
wait_for moved_to 10 || fail "the fence did not move: $(window_geometry "$win")"
read -r x y w h < <(window_geometry "$win")
expected="$x.0 $((900 - y - h)).0 400.0 300.0"
wait_for '[ "$(saved_frame 桌面)" = "$expected" ]' 10 || fail "saved $(saved_frame 桌面), window $x $y $w $h"
[ "$(grep -c '"title":' "$(ZANDLE_DOC)")" -eq 1 ] || fail "the document changed its fences: $(cat "$(ZANDLE_DOC)")"
[ "$before" != "$(cat "$(ZANDLE_DOC)")" ] || fail "the first instance stopped saving"

zandle_stop
grep -q '"title": "桌面"' "$(ZANDLE_DOC)" || fail "the first instance's fence is gone from the document"

# Once the first has ended, a new launch starts normally.
zandle_start
wait_for '[ -n "$(fence_window 桌面)" ]' 30 || fail "a launch after the first one ended did not start"
zandle_stop
echo "PASS"
