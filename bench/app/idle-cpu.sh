#!/usr/bin/env bash
# What an idle Zandle with 20 fences does over 60 s, in a private X session:
#   bash bench/app/idle-cpu.sh [build-dir] [seconds]      (bash bench/app/idle-cpu.sh build 10: a quick look)
# Read from /proc/<pid>/task/*/schedstat, summed over every thread: CPU time in nanoseconds and
# the times a thread was put on a CPU (wake-ups). Goal: no timer or poll of ours fires while idle,
# so no wake-ups at all, and CPU below 5 ms in 60 s.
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
xdotool mousemove 1430 890  # the pointer rests on the bare desktop
zandle_start
wait_for '[ "$(xdotool search --onlyvisible --name "^Fence " | wc -l)" -eq 20 ]' 60 || fail "fences did not appear"
sleep 3  # let start-up work (the first saves, the compositor's first frames) finish

# "<CPU ns> <wake-ups> <threads>" summed over the threads alive now.
sample() {
  local cpu=0 runs=0 threads=0 t a b c
  for t in /proc/"$ZANDLE_PID"/task/*/schedstat; do
    read -r a b c <"$t" 2>/dev/null || continue
    cpu=$((cpu + a)) runs=$((runs + c)) threads=$((threads + 1))
  done
  echo "$cpu $runs $threads"
}
read -r cpu0 runs0 threads0 < <(sample)
sleep "$seconds"
read -r cpu1 runs1 threads1 < <(sample)
cpu_ns=$((cpu1 - cpu0)) wakeups=$((runs1 - runs0))
awk -v s="$seconds" -v w="$wakeups" -v ns="$cpu_ns" -v t="$threads1" 'BEGIN {
  printf "idle over %ss: %d wake-ups, CPU %d ns (%.3f ms), %d threads (goal: 0 wake-ups, CPU <= 5 ms in 60 s)\n", s, w, ns, ns / 1e6, t }' 
[ "$threads0" -eq "$threads1" ] || echo "note: the thread count changed from $threads0 to $threads1 while idle"
zandle_stop
