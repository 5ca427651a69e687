#!/usr/bin/env bash
# Runs the start-up benchmark in a private X session (Xvfb + openbox + xcompmgr):
#   bash bench/app/startup.sh [build-dir]
# Goal: Zandle with 20 fences within 1.3x the time and 1.3x the peak RSS of a bare Qt program
# that shows 20 frameless translucent windows.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
source tests/e2e/lib/xsession.sh
start_xsession 1440x900
wait_for_compositor
"$build/bench/app/bench_app_StartupBench" --benchmark_counters_tabular=true | tee "$E2E_TMP/out.txt"
awk '/bareQt20/ {bt=$2; br=$NF} /zandle20/ {zt=$2; zr=$NF}
  END {if (bt && br) printf "ratio: time %.2fx, peak RSS %.2fx (goal <= 1.3x each)\n", zt / bt, zr / br}' "$E2E_TMP/out.txt"
