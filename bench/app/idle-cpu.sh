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
# 20 fences, first run done: the same document the start-up benchmark uses.
write_fence_grid 20 5 260 190 280 210
xdotool mousemove 1430 890  # the pointer rests on the bare desktop
zandle_start
wait_for '[ "$(xdotool search --onlyvisible --name "^Fence " | wc -l)" -eq 20 ]' 60 || fail "fences did not appear"
sleep 3  # let start-up work (the first saves, the compositor's first frames) finish

# One line per thread alive now: "<tid> <CPU ns> <times run> <name>".
sample() {
  local t a b c
  for t in /proc/"$ZANDLE_PID"/task/*; do
    read -r a b c <"$t/schedstat" 2>/dev/null && echo "${t##*/} $a $c $(cat "$t/comm" 2>/dev/null)"
  done
  return 0
}
# The process's own CPU in clock ticks, threads that ended included (a cross-check).
ticks() { awk '{print $14 + $15}' "/proc/$ZANDLE_PID/stat"; }
sample >"$E2E_TMP/before.txt"
ticks0=$(ticks)
sleep "$seconds"
sample >"$E2E_TMP/after.txt"
ticks1=$(ticks)
# Threads alive at both ends count by their difference, new ones in full; a thread that ended in
# between (a pool thread expiring) woke up at least once to do so.
awk -v s="$seconds" -v hz="$(getconf CLK_TCK)" -v ticks=$((ticks1 - ticks0)) '
  FNR == NR { cpu[$1] = $2; runs[$1] = $3; next }
  {
    alive[$1] = 1; ns += $2 - cpu[$1]; wakeups += $3 - runs[$1]; threads++
    name = $0; sub(/^[^ ]+ [^ ]+ [^ ]+ /, "", name)
    if ($3 != runs[$1]) printf "  thread %s (%s): %d wake-ups, %d ns\n", $1, name, $3 - runs[$1], $2 - cpu[$1]
  }
  END {
    for (t in cpu) if (!(t in alive)) ended++
    printf "idle over %ss: %d wake-ups, CPU %d ns (%.3f ms) in %d threads; %d threads ended; process CPU %d ms (tick resolution %d ms)\n", s, wakeups, ns, ns / 1e6, threads, ended, ticks * 1000 / hz, 1000 / hz
    printf "goal: 0 wake-ups, CPU <= 5 ms in 60 s\n"
  }' "$E2E_TMP/before.txt" "$E2E_TMP/after.txt"
zandle_stop
