#!/usr/bin/env bash
# "在文件管理器中显示" (Show in File Manager) asks the file manager on the session bus to show the item's file selected
# (org.freedesktop.FileManager1.ShowItems), here a stand-in program of the tests' own.
source "$(dirname "$0")/lib/xsession.sh"
command -v dbus-daemon >/dev/null || skip "dbus-daemon is not installed"
manager="$ZANDLE_BUILD_DIR/tests/e2e/zandle-stand-in-file-manager"
[ -x "$manager" ] || skip "the stand-in file manager was not built"
start_xsession 1440x900
wait_for_compositor
command -v xdotool >/dev/null || skip "xdotool is not installed"

# A session bus of our own, ended with the session, and the stand-in file manager on it.
bus_output=$(dbus-daemon --session --fork --print-address=1 --print-pid=1)
export DBUS_SESSION_BUS_ADDRESS=$(echo "$bus_output" | sed -n 1p)
E2E_PIDS+=("$(echo "$bus_output" | sed -n 2p)")
e2e_spawn "$manager" "$E2E_TMP/shown" >"$E2E_TMP/manager.out"
wait_for "grep -q ready '$E2E_TMP/manager.out'" 10 || fail "the stand-in file manager did not start"

fence=6A1B2C3D-0000-4000-8000-00000000000C
mkdir -p "$XDG_DATA_HOME/Zandle"
cat >"$XDG_DATA_HOME/Zandle/fences.json" <<DOC
{"version": 1, "settings": {"hasCompletedFirstRun": true}, "fences": [
 {"id": "$fence", "title": "收纳", "collapsed": false,
  "frame": {"x": 100, "y": 520, "width": 400, "height": 300}, "source": {"kind": "items", "items": []}}]}
DOC
zandle_start
wait_for '[ -n "$(fence_window 收纳)" ]' 30 || fail "the fence did not appear: $(cat "$E2E_TMP/zandle.log")"
storage="$XDG_DATA_HOME/Zandle/FencedItems/$fence"
wait_for "[ -d '$storage' ]" 10 || fail "no storage folder"
printf 'plan\n' >"$storage/计划 A.txt"
wait_for "grep -q '\"managed\": true' '$(ZANDLE_DOC)'" 15 || fail "the stored file did not become an item"

# The only item's icon is at (33..97, 44..108) in the fence at X (100, 80).
xdotool mousemove 165 156 click 3
sleep 0.5
xdotool key Down Down Return
expected="file://$storage/%E8%AE%A1%E5%88%92%20A.txt"
wait_for "grep -qxF '$expected' '$E2E_TMP/shown'" 15 || fail "ShowItems was not called with the file: $(cat "$E2E_TMP/shown" 2>/dev/null)"
zandle_stop
echo "PASS"
