#!/usr/bin/env bash
# Runs every benchmark program of a build and prints one line per figure that has a limit
# (the benchmark's own line), then one line per program: held (exit 0) or missed.
#
#   scripts/run-benchmarks.sh [build folder] [runs]
#
# Meant for a quiet Release build (CANTIVO_BUILD_TYPE=Release scripts/build.sh); each
# program and its virtual display are pinned to the cores in CANTIVO_BENCH_CORES (a taskset
# core list, 0,1 unless given) when taskset is there. Each program runs [runs] times
# in a row (1 unless given); a program holds only when every run exits 0. The test command
# does not run this.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" 2>/dev/null && pwd) || { echo "no build folder: ${1:-$top/build}" >&2; exit 1; }
runs=${2:-1}
bin="$build/bin"
[ -d "$bin" ] || { echo "no programs in $bin: build first" >&2; exit 1; }

cores=${CANTIVO_BENCH_CORES:-0,1}
pin=()
if command -v taskset >/dev/null && [ "$(nproc --all)" -ge 2 ]; then
    taskset -c "$cores" true 2>/dev/null || { echo "CANTIVO_BENCH_CORES: no such cores: $cores" >&2; exit 1; }
    pin=(taskset -c "$cores")
fi
xvfb=()
[ -z "${DISPLAY:-}" ] && xvfb=("$top/scripts/with-xvfb.sh")
where="cores $cores"
[ ${#pin[@]} -eq 0 ] && where="no pinning"
echo "== $where, $runs run(s) each, $(date -u '+%Y-%m-%d %H:%M UTC')"

held=0
missed=0
for program in "$bin"/*Bench "$bin"/*_bench; do
    [ -x "$program" ] || continue
    name=$(basename "$program")
    failures=0
    for ((run = 1; run <= runs; run++)); do
        # The display server shares the program's cores: what it draws is part of the figure.
        output=$(cd "$build" && timeout 600 "${pin[@]}" "${xvfb[@]}" "$program" 2>&1)
        code=$?
        # The figures with a limit, as the program printed them.
        grep -iE 'limit|target|held|missed|fail' <<<"$output" | sed "s/^/$name: /"
        [ "$code" -ne 0 ] && failures=$((failures + 1)) && echo "$name: run $run exited $code"
    done
    if [ "$failures" -eq 0 ]; then
        held=$((held + 1))
        echo "== $name: held ($runs of $runs runs)"
    else
        missed=$((missed + 1))
        echo "== $name: MISSED ($failures of $runs runs)"
    fi
done
echo "== $held programs held, $missed missed"
[ "$missed" -eq 0 ]
