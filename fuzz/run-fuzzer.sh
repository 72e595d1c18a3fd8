#!/usr/bin/env bash
# One short libFuzzer run of a fuzz target: its seeds (files, or the files in folders)
# are copied into a working corpus of its own, so the fuzzer never writes beside the
# test data; crashes land in the same folder.
#   run-fuzzer.sh <target> <seconds> <work folder> <seed>...
set -euo pipefail
target=$1 seconds=$2 work=$3
shift 3
mkdir -p "$work/corpus"
for seed in "$@"; do
  if [ -d "$seed" ]; then
    find "$seed" -maxdepth 1 -type f -exec cp -f {} "$work/corpus/" \;
  elif [ -f "$seed" ]; then
    cp -f "$seed" "$work/corpus/"
  fi
done
# Leaks are looked for once, at exit (fuzz/lsan.supp names what is not ours); every other report
# (address, undefined behaviour, a slow input, an input that takes too much memory) is.
exec "$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=3072 -detect_leaks=0 \
  -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus"
