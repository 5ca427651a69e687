#!/usr/bin/env bash
# Main-thread CPU per click of the desktop double-click monitor with 50 windows open, against a
# baseline that only hears the clicks, interleaved in one run; then the wake-ups while idle:
#   bash bench/app/click-monitor.sh [build-dir] [rounds] [clicks-per-block] [idle-seconds]
# Goals: at most 0.5 ms per click; no wake-up while no input arrives.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
export ZANDLE_BUILD_DIR="$PWD/$build"
source tests/e2e/lib/xsession.sh
start_xsession 1440x900
"$build/bench/app/bench_app_ClickMonitorBench" "${2:-10}" "${3:-100}" "${4:-10}"
