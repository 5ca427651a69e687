#!/usr/bin/env bash
# A desktop file manager that starts after Zandle, once Zandle's many fences are up, is still the
# one Zandle drives: Ctrl+Alt+F then clears pcmanfm's desktop along with the fences, and brings it
# back. (Zandle's own panels coming and going never make it look for the desktop again; another
# program's desktop window must.)
source "$(dirname "$0")/lib/xsession.sh"
source "$(dirname "$0")/lib/shellservice.sh"

command -v pcmanfm >/dev/null || skip "pcmanfm is not installed"
command -v xdotool >/dev/null || skip "xdotool is not installed"
[ -x "$ZANDLE_BIN" ] || skip "zandle was not built"

start_xsession 1280x800
count=30
write_fence_grid "$count" 6 220 150 205 150

fences_shown() { xdotool search --onlyvisible --name '^Fence [0-9]+$' 2>/dev/null | wc -l; }
clean_mode() { grep -q "\"cleanModeActive\": $1" "$(ZANDLE_DOC)"; }

zandle_start
wait_for "[ \"\$(fences_shown)\" -eq $count ]" 60 || fail "$(fences_shown) of the fences appeared: $(cat "$E2E_TMP/zandle.log")"
! has_pcmanfm_desktop || fail "a pcmanfm desktop before pcmanfm started"

e2e_spawn pcmanfm --desktop --profile default
wait_for has_pcmanfm_desktop 15 || fail "pcmanfm did not show its desktop window"
sleep 1  # the window list settles; Zandle looks once the burst of changes is over

xdotool key ctrl+alt+f
wait_for 'clean_mode true' 10 || fail "Ctrl+Alt+F did not enter the clean desktop"
wait_for '! has_pcmanfm_desktop' 20 || fail "pcmanfm's desktop, started after Zandle, stayed in the clean desktop"
wait_for "[ \"\$(fences_shown)\" -eq 0 ]" 10 || fail "fences stayed on the clean desktop"

xdotool key ctrl+alt+f
wait_for 'clean_mode false' 10 || fail "Ctrl+Alt+F did not leave the clean desktop"
wait_for has_pcmanfm_desktop 20 || fail "pcmanfm's desktop did not come back"
wait_for "[ \"\$(fences_shown)\" -eq $count ]" 20 || fail "the fences did not come back"

zandle_stop
for id in $(pcmanfm_desktop_windows); do
  pid=$(xprop -id "$id" _NET_WM_PID 2>/dev/null | sed -n 's/.* = //p')
  [ -n "$pid" ] && E2E_PIDS+=("$pid")
done
echo "PASS: pcmanfm started after Zandle's fences is followed by the clean desktop"
