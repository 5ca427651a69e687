#!/usr/bin/env bash
# Ctrl+Alt+H, pressed with another program in front, hides every fence and shows them again; the
# document follows and the file manager's icons are left alone. The key says it is registered.
source "$(dirname "$0")/lib/xsession.sh"

command -v xdotool >/dev/null || skip "xdotool is not installed"
[ -x "$ZANDLE_BIN" ] || skip "zandle was not built"

start_xsession 1280x800

fences_hidden() { grep -q "\"fencesHidden\": $1" "$(ZANDLE_DOC)"; }

zandle_start
wait_for '[ -n "$(fence_window 桌面)" ]' 30 || fail "no fence appeared: $(cat "$E2E_TMP/zandle.log")"
wait_for "grep -q 'hot key toggleFences' '$E2E_TMP/zandle.log'" 10 || fail "no registration line"
grep -qx 'Zandle: hot key toggleFences registered: Ctrl+Alt+H' "$E2E_TMP/zandle.log" ||
  fail "the hide-fences registration line is missing: $(cat "$E2E_TMP/zandle.log")"

xmessage -name zandle-e2e-front -geometry 300x100+100+500 "in front" &
E2E_PIDS+=("$!")
wait_for "xdotool search --onlyvisible --classname zandle-e2e-front" 10 || fail "xmessage did not appear"
xdotool windowactivate --sync "$(xdotool search --onlyvisible --classname zandle-e2e-front | head -1)" 2>/dev/null || true

xdotool key ctrl+alt+h
wait_for '[ -z "$(fence_window 桌面)" ]' 10 || fail "Ctrl+Alt+H left the fence on the desktop"
wait_for 'fences_hidden true' 10 || fail "the document does not say the fences are hidden"
grep -q '"cleanModeActive": true' "$(ZANDLE_DOC)" && fail "hiding the fences entered the clean desktop"

xdotool key ctrl+alt+h
wait_for '[ -n "$(fence_window 桌面)" ]' 10 || fail "the second Ctrl+Alt+H did not bring the fence back"
wait_for 'fences_hidden false' 10 || fail "the document still says the fences are hidden"
zandle_stop
echo "PASS: Ctrl+Alt+H hides every fence and shows them again"
