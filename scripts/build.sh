#!/usr/bin/env bash
# Configures and builds the tree into build/ (or $CANTIVO_BUILD_DIR): everything, or the
# targets named in $CANTIVO_TARGETS.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${CANTIVO_BUILD_DIR:-$top/build}
jobs=${CANTIVO_JOBS:-$(nproc)}
# Each g++ on the wx headers takes about 0.5 GB; keep within memory on small machines.
mem_jobs=$(( $(awk '/MemAvailable/ {print $2}' /proc/meminfo) / 700000 ))
[ "$mem_jobs" -ge 1 ] && [ "$mem_jobs" -lt "$jobs" ] && jobs=$mem_jobs
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${CANTIVO_BUILD_TYPE:-Debug}" "$@" >/dev/null
# CANTIVO_TARGETS names what to build (everything when unset).
targets=()
for t in ${CANTIVO_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$build" -j"$jobs" "${targets[@]}"
