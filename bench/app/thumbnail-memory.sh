#!/usr/bin/env bash
# Runs the thumbnail memory benchmark in a private X session (Xvfb + openbox + xcompmgr), on a
# screen that holds 20 fences of 50 pictures side by side:
#   bash bench/app/thumbnail-memory.sh [build-dir] [extra benchmark arguments]
# Zandle and a bare Qt program alternate; medians of their peak RSS and the ratio (goal ≤ 1.5×).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
shift || true
source tests/e2e/lib/xsession.sh
start_xsession 3840x3200
wait_for_compositor
"$build/bench/app/bench_app_ThumbnailMemoryBench" --benchmark_counters_tabular=true "$@" | tee "$E2E_TMP/out.txt"
