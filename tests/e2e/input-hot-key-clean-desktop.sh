#!/usr/bin/env bash
# Ctrl+Alt+F, pressed as a user would with another program in front, enters and leaves the
# clean desktop beside a real pcmanfm desktop: the document and pcmanfm's desktop follow. Both
# hot keys say they are registered, and they still work with Num Lock and Caps Lock on. A key held
# down toggles once.
source "$(dirname "$0")/lib/xsession.sh"
source "$(dirname "$0")/lib/shellservice.sh"

command -v pcmanfm >/dev/null || skip "pcmanfm is not installed"
command -v xdotool >/dev/null || skip "xdotool is not installed"
[ -x "$ZANDLE_BIN" ] || skip "zandle was not built"

start_xsession 1280x800
mkdir -p "$HOME/Desktop/Projects"
e2e_spawn pcmanfm --desktop --profile default
wait_for has_pcmanfm_desktop 15 || fail "pcmanfm did not show its desktop window"

clean_mode() { grep -q "\"cleanModeActive\": $1" "$(ZANDLE_DOC)"; }

zandle_start
wait_for '[ -n "$(fence_window 桌面)" ]' 30 || fail "no fence appeared: $(cat "$E2E_TMP/zandle.log")"
wait_for "grep -q 'hot key drawFence registered' '$E2E_TMP/zandle.log'" 10 || fail "no registration lines"
grep -qx 'Zandle: hot key cleanDesktop registered: Ctrl+Alt+F' "$E2E_TMP/zandle.log" ||
  fail "the clean-desktop registration line is missing: $(cat "$E2E_TMP/zandle.log")"
grep -qx 'Zandle: hot key drawFence registered: Ctrl+Alt+N' "$E2E_TMP/zandle.log" ||
  fail "the drawing registration line is missing: $(cat "$E2E_TMP/zandle.log")"

# Another program has the keyboard.
xmessage -name zandle-e2e-front -geometry 300x100+100+500 "in front" &
E2E_PIDS+=("$!")
wait_for "xdotool search --onlyvisible --classname zandle-e2e-front" 10 || fail "xmessage did not appear"
xdotool windowactivate --sync "$(xdotool search --onlyvisible --classname zandle-e2e-front | head -1)" 2>/dev/null || true

xdotool key ctrl+alt+f
wait_for 'clean_mode true' 10 || fail "Ctrl+Alt+F did not enter the clean desktop"
wait_for '! has_pcmanfm_desktop' 20 || fail "pcmanfm's desktop stayed in the clean desktop"
wait_for '[ -z "$(fence_window 桌面)" ]' 10 || fail "the fence stayed on the clean desktop"
import -window root "$E2E_TMP/clean.png"

xdotool key ctrl+alt+f
wait_for 'clean_mode false' 10 || fail "Ctrl+Alt+F did not leave the clean desktop"
wait_for has_pcmanfm_desktop 20 || fail "pcmanfm's desktop did not come back"
wait_for '[ -n "$(fence_window 桌面)" ]' 10 || fail "the fence did not come back"

# With Num Lock and Caps Lock on the key still works.
xdotool key Num_Lock Caps_Lock
xdotool key ctrl+alt+f
wait_for 'clean_mode true' 10 || fail "Ctrl+Alt+F with Num Lock and Caps Lock on did nothing"
xdotool key ctrl+alt+f
wait_for 'clean_mode false' 10 || fail "the second press with the locks on did nothing"
wait_for has_pcmanfm_desktop 20 || fail "pcmanfm's desktop did not come back after the lock test"
xdotool key Num_Lock Caps_Lock

# Held down, the key repeats; that is still one press.
for hold in 1.7 1.2; do
  before=$(grep -o '"cleanModeActive": [a-z]*' "$(ZANDLE_DOC)")
  xdotool keydown ctrl+alt+f
  sleep "$hold"
  xdotool keyup f keyup ctrl+alt
  sleep 1.5
  after=$(grep -o '"cleanModeActive": [a-z]*' "$(ZANDLE_DOC)")
  [ "$before" != "$after" ] || fail "holding Ctrl+Alt+F for $hold s toggled an even number of times"
done
grep -q '"cleanModeActive": false' "$(ZANDLE_DOC)" || fail "two held presses did not come back to the start"
wait_for has_pcmanfm_desktop 20 || fail "pcmanfm's desktop did not come back after the held presses"

zandle_stop
echo "PASS: Ctrl+Alt+F enters and leaves the clean desktop beside pcmanfm, with the locks on too and held down"
