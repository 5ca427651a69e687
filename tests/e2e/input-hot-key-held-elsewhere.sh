#!/usr/bin/env bash
# Another program holds Ctrl+Alt+F: Zandle says the registration failed, keeps the drawing key,
# and keeps running; the key stays the other program's.
source "$(dirname "$0")/lib/xsession.sh"

command -v xdotool >/dev/null || skip "xdotool is not installed"
[ -x "$ZANDLE_BIN" ] || skip "zandle was not built"
GRABBER="${ZANDLE_BUILD_DIR:-build}/tests/e2e/tools/zandle-test-keygrabber"
[ -x "$GRABBER" ] || skip "the key grabber was not built"

start_xsession 1280x800

coproc GRAB { exec "$GRABBER" f; }
E2E_PIDS+=("$GRAB_PID")
read -r -t 10 -u "${GRAB[0]}" answer || fail "the grabber said nothing"
[ "$answer" = grabbed ] || fail "the grabber could not take Ctrl+Alt+F: $answer"

zandle_start
wait_for "grep -q 'hot key drawFence registered' '$E2E_TMP/zandle.log'" 30 ||
  fail "no registration lines: $(cat "$E2E_TMP/zandle.log")"
grep -qx 'Zandle: hot key cleanDesktop not registered: Ctrl+Alt+F is taken by another program' "$E2E_TMP/zandle.log" ||
  fail "no failure line for the held key: $(cat "$E2E_TMP/zandle.log")"
! grep -q 'hot key cleanDesktop registered' "$E2E_TMP/zandle.log" || fail "the held key was reported as registered"
grep -qx 'Zandle: hot key drawFence registered: Ctrl+Alt+N' "$E2E_TMP/zandle.log" ||
  fail "the drawing key was not registered"
wait_for '[ -n "$(fence_window 桌面)" ]' 30 || fail "no fence appeared: $(cat "$E2E_TMP/zandle.log")"

# The key does nothing in Zandle (the grabber gets it) and Zandle keeps running.
xdotool key ctrl+alt+f
sleep 1
kill -0 "$ZANDLE_PID" || fail "zandle ended: $(cat "$E2E_TMP/zandle.log")"
! grep -q '"cleanModeActive": true' "$(ZANDLE_DOC)" || fail "the held key toggled the clean desktop"
[ -n "$(fence_window 桌面)" ] || fail "the fence went away"
zandle_stop
echo "PASS: a key held by another program gives the failure line and Zandle keeps running"
