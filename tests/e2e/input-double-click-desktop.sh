#!/usr/bin/env bash
# A double-click on empty desktop space beside a real pcmanfm desktop enters the clean desktop,
# and one on the bare desktop it leaves behind comes back; a double-click on a desktop folder
# icon opens the folder and leaves the clean desktop alone; with the setting off nothing toggles.
source "$(dirname "$0")/lib/xsession.sh"
source "$(dirname "$0")/lib/shellservice.sh"

command -v pcmanfm >/dev/null || skip "pcmanfm is not installed"
command -v xdotool >/dev/null || skip "xdotool is not installed"
[ -x "$ZANDLE_BIN" ] || skip "zandle was not built"

start_xsession 1280x800
# Two folders that pcmanfm places itself (never moved by hand): Archive at the top left, then
# Projects below it.
mkdir -p "$HOME/Desktop/Archive" "$HOME/Desktop/Projects"
e2e_spawn pcmanfm --desktop --profile default
wait_for has_pcmanfm_desktop 15 || fail "pcmanfm did not show its desktop window"

clean_mode() { grep -q "\"cleanModeActive\": $1" "$(ZANDLE_DOC)"; }
double_click() { xdotool mousemove "$1" "$2" click --repeat 2 --delay 80 1; }
folder_window() { xdotool search --onlyvisible --name '^Projects$' 2>/dev/null | head -1; }

zandle_start
wait_for '[ -n "$(fence_window 桌面)" ]' 30 || fail "no fence appeared: $(cat "$E2E_TMP/zandle.log")"
wait_for "grep -q 'desktop double-click monitor active' '$E2E_TMP/zandle.log'" 10 ||
  fail "the monitor did not start: $(cat "$E2E_TMP/zandle.log")"
sleep 0.5  # the first fence's document is saved once at start; what follows must change it

# A double-click on a desktop folder icon opens the folder and does not toggle.
wait_for '[ -s "$(ZANDLE_DOC)" ]' 10 || fail "no document"
double_click 60 140
wait_for '[ -n "$(folder_window)" ]' 10 || fail "double-clicking the Projects icon opened no window"
import -window root "${E2E_SCREENSHOT:-$E2E_TMP/icon.png}"
sleep 1  # the confirmation (0.42 s) has passed
clean_mode false || fail "a double-click on a desktop icon entered the clean desktop"
has_pcmanfm_desktop || fail "a double-click on a desktop icon switched pcmanfm's desktop off"
xdotool windowclose "$(folder_window)" 2>/dev/null || xdotool windowkill "$(folder_window)"
wait_for '[ -z "$(folder_window)" ]' 10 || fail "the folder window did not close"

# Double-clicks on a fence (a window of Zandle's own) and on another program's window do not.
read -r fx fy fw fh < <(window_geometry "$(fence_window 桌面)")
double_click $((fx + fw - 40)) $((fy + fh - 40))
xmessage -name zandle-e2e-other -geometry 300x120+300+250 "another program" &
E2E_PIDS+=("$!")
wait_for "xdotool search --onlyvisible --classname zandle-e2e-other" 10 || fail "xmessage did not appear"
double_click 450 300
sleep 1
clean_mode false || fail "a double-click on a fence or another program's window entered the clean desktop"

# Nor does one on a window no window manager manages (a popup over the desktop).
POPUP="${ZANDLE_BUILD_DIR:-build}/tests/e2e/tools/zandle-test-popup"
[ -x "$POPUP" ] || fail "the popup tool was not built"
coproc SHOW_POPUP { exec "$POPUP" 900 550 200 80; }
E2E_PIDS+=("$SHOW_POPUP_PID")
read -r -t 10 -u "${SHOW_POPUP[0]}" answer && [ "$answer" = shown ] || fail "the popup did not appear"
double_click 960 590
sleep 1
clean_mode false || fail "a double-click on a popup over the desktop entered the clean desktop"

# A double-click on empty desktop space does.
double_click 500 600
wait_for 'clean_mode true' 10 || fail "a double-click on the empty desktop did not enter the clean desktop"
wait_for '! has_pcmanfm_desktop' 20 || fail "pcmanfm's desktop stayed in the clean desktop"
wait_for '[ -z "$(fence_window 桌面)" ]' 10 || fail "the fence stayed on the clean desktop"

# The bare desktop left behind: a double-click there comes back.
sleep 0.3
double_click 500 600
wait_for 'clean_mode false' 10 || fail "a double-click on the bare desktop did not leave the clean desktop"
wait_for has_pcmanfm_desktop 20 || fail "pcmanfm's desktop did not come back"
wait_for '[ -n "$(fence_window 桌面)" ]' 10 || fail "the fence did not come back"

# Two single clicks too far apart in time are no double-click.
xdotool mousemove 500 600 click 1 sleep 0.8 click 1
sleep 1
clean_mode false || fail "two slow clicks entered the clean desktop"

# Switched off in the settings, the monitor does not start and a double-click does nothing.
zandle_stop
wait_for has_pcmanfm_desktop 20 || fail "pcmanfm's desktop did not stay after quitting"
sed -i 's/"doubleClickToggle": true/"doubleClickToggle": false/' "$(ZANDLE_DOC)"
grep -q '"doubleClickToggle": false' "$(ZANDLE_DOC)" || fail "could not switch the setting off"
: >"$E2E_TMP/zandle.log"
zandle_start
wait_for "grep -q 'hot key drawFence registered' '$E2E_TMP/zandle.log'" 30 || fail "the second start did not finish"
wait_for '[ -n "$(fence_window 桌面)" ]' 30 || fail "no fence after the second start"
! grep -q 'double-click monitor active' "$E2E_TMP/zandle.log" || fail "the monitor started although switched off"
double_click 500 600
sleep 1
clean_mode false || fail "a double-click entered the clean desktop with the setting off"
zandle_stop
for id in $(pcmanfm_desktop_windows); do
  pid=$(xprop -id "$id" _NET_WM_PID 2>/dev/null | sed -n 's/.* = //p')
  [ -n "$pid" ] && E2E_PIDS+=("$pid")
done
echo "PASS: a double-click on the empty desktop toggles the clean desktop, one on an icon does not"
