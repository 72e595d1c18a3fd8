#!/usr/bin/env bash
# One short libFuzzer run of a fuzz target: its seeds (files, or the files in folders;
# "pack:<folder>": the folder's files as one input of several parts, fuzz/FuzzTarget.h)
# are copied into a working corpus of its own, so the fuzzer never writes beside the
# test data; crashes land in the same folder. Each run starts from the seeds alone: libFuzzer
# reads its whole corpus once before it looks at its time, and a corpus kept from earlier runs
# (large inputs that take seconds each under the sanitizers) made a run last minutes longer.
#   run-fuzzer.sh <target> <seconds> <work folder> <seed>...
set -euo pipefail
target=$1 seconds=$2 work=$3
shift 3
rm -rf "$work/corpus"
mkdir -p "$work/corpus"
for seed in "$@"; do
  if [[ $seed == pack:* ]]; then
    folder=${seed#pack:}
    [ -d "$folder" ] || continue
    out="$work/corpus/pack-$(basename "$folder")"
    : >"$out"
    while IFS= read -r -d '' file; do
      printf '%s\n%d\n' "$(basename "$file")" "$(stat -c %s "$file")" >>"$out"
      cat "$file" >>"$out"
    done < <(find "$folder" -maxdepth 1 -type f -print0 | sort -z)
  elif [ -d "$seed" ]; then
    find "$seed" -maxdepth 1 -type f -exec cp -f {} "$work/corpus/" \;
  elif [ -f "$seed" ]; then
    cp -f "$seed" "$work/corpus/"
  fi
done
chmod -R u+w "$work/corpus"
# Leaks are looked for once, at exit (fuzz/lsan.supp names what is not ours); every other report
# (address, undefined behaviour, a slow input, an input that takes too much memory) is.
exec "$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=3072 -detect_leaks=0 \
  -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus"
