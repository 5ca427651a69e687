#!/usr/bin/env bash
# CPU used by an idle Zandle with 20 fences over 60 s, in a private X session:
#   bash bench/app/idle-cpu.sh [build-dir] [seconds]
# Goal: no timer or poll of ours fires while idle; at most 5 ms of CPU in 60 s.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
seconds=${2:-60}
export ZANDLE_BUILD_DIR="$PWD/$build"
source tests/e2e/lib/xsession.sh
start_xsession 1440x900
wait_for_compositor
mkdir -p "$XDG_DATA_HOME/Zandle"
# 20 fences, first run done: the same document the start-up benchmark uses.
{
  printf '{"version": 1, "settings": {"hasCompletedFirstRun": true}, "fences": ['
  for i in $(seq 0 19); do
    [ "$i" -gt 0 ] && printf ','
    printf '{"id": "%s", "title": "Fence %d", "frame": {"x": %d, "y": %d, "width": 260, "height": 190},' \
      "$(cat /proc/sys/kernel/random/uuid | tr a-z A-Z)" "$i" $((20 + i % 5 * 280)) $((20 + i / 5 * 210))
    printf ' "collapsed": false, "expandedHeight": 0, "tint": "blue", "sortOrder": "manual", "opacity": 1,'
    printf ' "cornerRadius": 18, "clearGlass": false, "zIndex": %d, "source": {"kind": "items", "items": []}}' "$i"
  done
  printf ']}\n'
} >"$XDG_DATA_HOME/Zandle/fences.json"
zandle_start
wait_for '[ "$(xdotool search --onlyvisible --name "^Fence " | wc -l)" -eq 20 ]' 60 || fail "fences did not appear"
sleep 3  # let start-up work (the first saves, the compositor's first frames) finish
ticks() { awk '{print $14 + $15}' "/proc/$ZANDLE_PID/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
sleep "$seconds"
after=$(ticks)
echo "idle CPU over ${seconds}s: $(( (after - before) * 1000 / hz )) ms (goal <= 5 ms; resolution $((1000 / hz)) ms)"
zandle_stop
