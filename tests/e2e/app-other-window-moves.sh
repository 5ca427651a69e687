#!/usr/bin/env bash
# Another program's window dragged around the desktop leaves Zandle nearly idle: the moves are
# not taken for changes of the screens, each of which would cost Zandle a dozen round trips to
# the X server.
source "$(dirname "$0")/lib/xsession.sh"
start_xsession 1440x900
wait_for_compositor
command -v xdotool >/dev/null || skip "xdotool is not installed"
command -v xmessage >/dev/null || skip "xmessage is not installed"

write_fence_grid 1 1 300 200 0 0

zandle_start
wait_for '[ -n "$(fence_window "Fence 0")" ]' 30 || fail "the fence did not appear"
e2e_spawn xmessage -name mover -geometry 200x80+600+100 "another program"
wait_for '[ -n "$(xdotool search --onlyvisible --classname "^mover\$" 2>/dev/null | head -1)" ]' 10 ||
  fail "the other window did not appear"
other=$(xdotool search --onlyvisible --classname '^mover$' | head -1)
sleep 1

# Times Zandle's main thread gave up the processor to wait: each round trip to the server is one.
waits() { awk '/^voluntary_ctxt_switches/{print $2}' "/proc/$ZANDLE_PID/task/$ZANDLE_PID/status"; }
moves=200
before=$(waits)
for i in $(seq $moves); do
  xdotool windowmove "$other" $((600 + i % 50)) $((100 + i % 40))
done
sleep 1
after=$(waits)
spent=$((after - before))
echo "main-thread waits over $moves moves of another window: $spent"
# A wake-up or two per move is the event loop itself; a dozen is Qt asking about the screens.
[ "$spent" -le $((moves * 3)) ] || fail "Zandle waited $spent times while another window moved $moves times"
kill -0 "$ZANDLE_PID" || fail "zandle ended"
zandle_stop
echo "PASS"
