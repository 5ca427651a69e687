#!/usr/bin/env bash
# Runs the start-up benchmark in a private X session (Xvfb + openbox + xcompmgr):
#   bash bench/app/startup.sh [build-dir] [extra benchmark arguments, e.g. --benchmark_filter=fences:20/]
# Bare Qt and Zandle runs alternate, at 20, 100 and 200 fences; medians and their ratios.
# Goals: Zandle within 1.2x the wall time, 1.5x the process CPU and 1.3x the peak RSS of the bare
# program, the ratios not growing with the fence count.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
shift || true
source tests/e2e/lib/xsession.sh
start_xsession 1440x900
wait_for_compositor
"$build/bench/app/bench_app_StartupBench" --benchmark_counters_tabular=true "$@" | tee "$E2E_TMP/out.txt"
