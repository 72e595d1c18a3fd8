#!/usr/bin/env bash
# Runs every benchmark program of a build and prints one line per figure that has a limit:
# the program, the benchmark's own line (which ends in its verdict, "ok" or "MISSED") and
# held or missed; then one line per program, and at the end the count of figures and
# programs held and missed. A figure whose limit the program's own steps cannot meet ends
# in "reported": it is printed beside its limit and counted apart, never as missed.
#
#   scripts/run-benchmarks.sh [build folder] [runs]
#
# Meant for a quiet Release build (CANTIVO_BUILD_TYPE=Release scripts/build.sh); each
# program and its virtual display are pinned to the cores in CANTIVO_BENCH_CORES (a taskset
# core list, 0,1 unless given) when taskset is there. Each program runs [runs] times
# in a row (1 unless given); a program holds only when every run exits 0 with none of its
# figures missed, and a figure holds only when it holds in every run. The test command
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
# The programs that measure the output on its own display get two displays side by side
# (Xorg dummy, output/tests/xdummy-run.sh) on the same cores, unless the runner was given
# a display: then they take it, and start a server of their own only where it has not the
# two displays. Where the dummy server cannot run they are run as the others and report
# their figures as not measured.
twoDisplays=()
[ -z "${DISPLAY:-}" ] && twoDisplays=("$top/output/tests/xdummy-run.sh")
twoDisplayPrograms=" KeyToOutputBench ImpressShowBench "
where="cores $cores"
[ ${#pin[@]} -eq 0 ] && where="no pinning"
echo "== $where, $runs run(s) each, $(date -u '+%Y-%m-%d %H:%M UTC')"

held=0
missed=0
figuresHeld=0
figuresMissed=0
figuresReported=0
for program in "$bin"/*Bench "$bin"/*_bench; do
    [ -x "$program" ] || continue
    name=$(basename "$program")
    failures=0
    # Whether the program's n-th figure missed in any run.
    figureMissed=()
    for ((run = 1; run <= runs; run++)); do
        # The display server shares the program's cores: what it draws is part of the figure.
        if [[ "$twoDisplayPrograms" == *" $name "* ]] && [ ${#twoDisplays[@]} -gt 0 ]; then
            output=$(cd "$build" && timeout 600 "${pin[@]}" "${twoDisplays[@]}" "$program" 2>&1)
            code=$?
            # 77: the dummy server could not start and the program did not run.
            [ "$code" -eq 77 ] && { output=$(cd "$build" && timeout 600 "${pin[@]}" "${xvfb[@]}" "$program" 2>&1); code=$?; }
        else
            output=$(cd "$build" && timeout 600 "${pin[@]}" "${xvfb[@]}" "$program" 2>&1)
            code=$?
        fi
        # A figure's line ends in its verdict word.
        figure=0
        runMissed=0
        while IFS= read -r line; do
            if [[ "$line" == *" reported" ]]; then
                echo "$name: $line  reported beside its limit"
                [ "$run" -eq 1 ] && figuresReported=$((figuresReported + 1))
                continue
            elif [[ "$line" == *" MISSED" ]]; then
                echo "$name: $line  missed"
                figureMissed[figure]=1
                runMissed=1
            else
                echo "$name: $line  held"
                : "${figureMissed[figure]:=0}"
            fi
            figure=$((figure + 1))
        done < <(grep -E ' (ok|MISSED|reported)$' <<<"$output")
        if [ "$code" -ne 0 ]; then
            # The program's own word on why it stopped, unless a missed figure says it.
            [ "$runMissed" -eq 0 ] &&
                grep -iE 'fail|cannot|could not|not found|missing|no display|usage' <<<"$output" | grep -vE ' (ok|reported)$' |
                sed "s/^/$name: /"
            echo "$name: run $run exited $code"
        elif [ "$runMissed" -ne 0 ]; then
            echo "$name: run $run exited 0 although a figure missed"
        fi
        [ "$code" -ne 0 ] || [ "$runMissed" -ne 0 ] && failures=$((failures + 1))
    done
    for state in "${figureMissed[@]}"; do
        if [ "$state" -eq 0 ]; then figuresHeld=$((figuresHeld + 1)); else figuresMissed=$((figuresMissed + 1)); fi
    done
    if [ "$failures" -eq 0 ]; then
        held=$((held + 1))
        echo "== $name: held ($runs of $runs runs)"
    else
        missed=$((missed + 1))
        echo "== $name: MISSED ($failures of $runs runs)"
    fi
done
echo "== figures: $figuresHeld held, $figuresMissed missed, $figuresReported reported beside their limits;" \
    "programs: $held held, $missed missed"
[ "$missed" -eq 0 ]
