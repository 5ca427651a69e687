#!/usr/bin/env bash
# Another program's window dragged around the desktop leaves Zandle nearly idle: the moves are
# not taken for changes of the screens, each of which would cost Zandle a dozen round trips to
# the X server.
source "$(dirname "$0")/lib/xsession.sh"
start_xsession 1440x900
wait_for_compositor
command -v xdotool >/dev/null || skip "xdotool is not installed"
command -v xmessage >/dev/null || skip "xmessage is not installed"

mkdir -p "$XDG_DATA_HOME/Zandle"
cat >"$(ZANDLE_DOC)" <<JSON
{"version": 1, "settings": {"hasCompletedFirstRun": true}, "fences": [
 {"id": "6F1D2C3B-4A59-4E68-9D7C-0B1A2F3E4D61", "title": "Quiet", "collapsed": false,
  "frame": {"x": 100, "y": 400, "width": 300, "height": 200}, "source": {"kind": "items", "items": []}}]}
JSON

zandle_start
wait_for '[ -n "$(fence_window Quiet)" ]' 30 || fail "the fence did not appear"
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
