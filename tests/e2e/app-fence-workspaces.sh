#!/usr/bin/env bash
# A fence is on every workspace and stays there: after a rename and a round trip through the clean
# desktop (Ctrl+Alt+F twice) it still says all workspaces (_NET_WM_DESKTOP 0xFFFFFFFF) and is
# shown on the second workspace too.
source "$(dirname "$0")/lib/xsession.sh"
command -v xdotool >/dev/null || skip "xdotool is not installed"
command -v wmctrl >/dev/null || skip "wmctrl is not installed"
start_xsession 1280x800
wait_for_compositor

mkdir -p "$XDG_DATA_HOME/Zandle"
cat >"$(ZANDLE_DOC)" <<JSON
{"version": 1, "settings": {"hasCompletedFirstRun": true}, "fences": [
  {"id": "6F1D2C3B-4A59-4E68-9D7C-0B1A2F3E4D61", "title": "Notes", "collapsed": false,
   "frame": {"x": 100, "y": 400, "width": 400, "height": 300}, "source": {"kind": "items", "items": []}}]}
JSON
zandle_start
wait_for '[ -n "$(fence_window Notes)" ]' 30 || fail "no fence: $(cat "$E2E_TMP/zandle.log")"
desktop_of() { xprop -id "$1" _NET_WM_DESKTOP | awk '{print $NF}'; }
on_every_workspace() { [ "$(desktop_of "$(fence_window "$1")")" = 4294967295 ]; }
wait_for 'on_every_workspace Notes' 10 || fail "the new fence is not on every workspace: $(desktop_of "$(fence_window Notes)")"

# Renamed from its menu (the first entry), typed, Return.
read -r fx fy fw fh < <(window_geometry "$(fence_window Notes)")
xdotool mousemove $((fx + 80)) $((fy + 12)) click 3
sleep 0.5
xdotool key Down Return
sleep 0.5
xdotool key ctrl+a
xdotool type --delay 20 "Plans"
xdotool key Return
wait_for '[ -n "$(fence_window Plans)" ]' 10 || fail "the rename did not take"

clean_mode() { grep -q "\"cleanModeActive\": $1" "$(ZANDLE_DOC)"; }
xdotool key ctrl+alt+f
wait_for 'clean_mode true' 10 || fail "Ctrl+Alt+F did not enter the clean desktop"
wait_for '[ -z "$(fence_window Plans)" ]' 10 || fail "the fence stayed on the clean desktop"
xdotool key ctrl+alt+f
wait_for 'clean_mode false' 10 || fail "Ctrl+Alt+F did not leave the clean desktop"
wait_for '[ -n "$(fence_window Plans)" ]' 10 || fail "the fence did not come back"
wait_for 'on_every_workspace Plans' 10 ||
  fail "after the clean desktop the fence is on workspace $(desktop_of "$(fence_window Plans)") only"

wmctrl -s 1
wait_for '[ "$(xprop -root _NET_CURRENT_DESKTOP | awk "{print \$NF}")" = 1 ]' 10 || fail "could not switch workspace"
wait_for '[ -n "$(fence_window Plans)" ]' 10 || fail "the fence is not shown on the second workspace"
wmctrl -s 0
zandle_stop
echo "PASS: a fence stays on every workspace through a rename and the clean desktop"
