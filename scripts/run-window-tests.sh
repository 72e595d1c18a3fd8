#!/usr/bin/env bash
# Runs the window tests of the build folder given: each test program (CTest label
# "gui:<program>") on a virtual display of its own, as many programs at once as jobs.
# A program's tests run one at a time on its display, since they share its keyboard focus
# and pointer. Large programs are cut into shards (every n-th test) to even out the load.
# Usage: run-window-tests.sh BUILD_DIR JOBS
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
jobs=${2:-$(nproc)}
cd "$build" || exit 1
logs=$(mktemp -d /tmp/window-tests.XXXXXX)
trap 'rm -rf "$logs"' EXIT

# One line per shard: label, shard index, shard count. A program of many tests is cut so
# that no shard holds much more than the whole run's share of one job.
ctest -N -L '^gui$' --show-only=json-v1 > "$logs/tests.json" || exit 1
python3 - "$logs/tests.json" "$jobs" > "$logs/shards" <<'PY'
import json, sys, collections
tests = json.load(open(sys.argv[1]))["tests"]
jobs = max(1, int(sys.argv[2]))
count = collections.Counter()
for t in tests:
    for p in t.get("properties", []):
        if p["name"] == "LABELS":
            for label in p["value"]:
                if label.startswith("gui:"):
                    count[label] += 1
total = sum(count.values())
share = max(40, total // (jobs * 2)) if jobs > 1 else total
rows = []
for label, n in count.items():
    shards = max(1, -(-n // share)) if jobs > 1 else 1
    for i in range(shards):
        rows.append((n / shards, label, i, shards))
# Largest first, so the long shards do not start last.
for _, label, i, shards in sorted(rows, reverse=True):
    print(label, i, shards)
PY

run_shard() {
  local label=$1 index=$2 count=$3 log="$logs/${1//[:\/]/_}.$2"
  local args=(-L "^${label}\$" --output-on-failure --no-tests=ignore -j1)
  # Every count-th test of the program, starting at this shard's place.
  [ "$count" -gt 1 ] && args+=(-I "$((index + 1)),,${count}")
  "$here/with-xvfb.sh" ctest "${args[@]}" > "$log" 2>&1
  echo $? > "$log.rc"
}
export -f run_shard
export here logs
start=$(date +%s)
xargs -P "$jobs" -L 1 bash -c 'run_shard "$@"' _ < "$logs/shards"

status=0 passed=0 failed=0
while read -r label index count; do
  log="$logs/${label//[:\/]/_}.$index"
  cat "$log"
  rc=$(cat "$log.rc" 2>/dev/null || echo 1)
  [ "$rc" = 0 ] || status=1
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n1)
  if [ -n "$line" ]; then
    f=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$line")
    t=$(sed -E 's/.* tests failed out of ([0-9]+).*/\1/' <<<"$line")
    failed=$((failed + f)); passed=$((passed + t - f))
  elif [ "$rc" != 0 ]; then
    failed=$((failed + 1))
  fi
done < "$logs/shards"
echo "window tests: $(wc -l < "$logs/shards") programs or shards on $jobs displays at once, $(( $(date +%s) - start )) s"
echo "window: $passed passed, $failed failed"
exit $status
