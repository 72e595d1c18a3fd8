#!/usr/bin/env bash
# Runs the window tests (CTest label "gui") of the build folder given: each test program
# on a virtual display of its own, as many programs at once as jobs. A program's tests run
# one at a time on its display, since they share its keyboard focus and pointer. Large
# programs are cut into shards (every n-th of their tests) to even out the load.
# Usage: run-window-tests.sh BUILD_DIR JOBS
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
jobs=${2:-$(nproc)}
cd "$build" || exit 1
logs=$(mktemp -d /tmp/window-tests.XXXXXX)
trap 'rm -rf "$logs"' EXIT

# One file per shard, naming its tests by number for ctest -I; one line per shard in
# "shards": the shard's name and its test count, largest first.
ctest -N --show-only=json-v1 > "$logs/tests.json" || exit 1
python3 - "$logs" "$jobs" <<'PY' || exit 1
import collections, json, os, sys
logs, jobs = sys.argv[1], max(1, int(sys.argv[2]))
tests = json.load(open(os.path.join(logs, "tests.json")))["tests"]
programs = collections.defaultdict(list)
for number, test in enumerate(tests, start=1):
    labels = next((p["value"] for p in test.get("properties", []) if p["name"] == "LABELS"), [])
    if "gui" in labels and test.get("command"):
        programs[os.path.basename(test["command"][0])].append(number)
total = sum(len(n) for n in programs.values())
share = max(40, total // (jobs * 2)) if jobs > 1 else max(total, 1)
rows = []
for program, numbers in programs.items():
    count = max(1, -(-len(numbers) // share))
    for i in range(count):
        part = numbers[i::count]
        name = "%s.%d" % (program, i)
        with open(os.path.join(logs, name + ".list"), "w") as f:
            f.write("0,0,0," + ",".join(map(str, part)) + "\n")
        rows.append((len(part), name))
with open(os.path.join(logs, "shards"), "w") as f:
    for size, name in sorted(rows, reverse=True):
        f.write("%s %d\n" % (name, size))
PY
if [ ! -s "$logs/shards" ]; then
  echo "window tests: none found in $build" >&2
  exit 1
fi

run_shard() {
  "$here/with-xvfb.sh" ctest -I "$logs/$1.list" --output-on-failure -j1 > "$logs/$1.log" 2>&1
  echo $? > "$logs/$1.rc"
}
export -f run_shard
export here logs
start=$(date +%s)
cut -d' ' -f1 "$logs/shards" | xargs -P "$jobs" -n 1 bash -c 'run_shard "$1"' _

status=0 passed=0 failed=0 shards=0
while read -r name size; do
  shards=$((shards + 1))
  cat "$logs/$name.log"
  rc=$(cat "$logs/$name.rc" 2>/dev/null || echo 1)
  [ "$rc" = 0 ] || status=1
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$logs/$name.log" | tail -n1)
  if [ -n "$line" ]; then
    f=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$line")
    t=$(sed -E 's/.* tests failed out of ([0-9]+).*/\1/' <<<"$line")
    failed=$((failed + f)); passed=$((passed + t - f))
  else
    failed=$((failed + size))
  fi
done < "$logs/shards"
echo "window tests: $shards programs or shards on $jobs displays at once, $(( $(date +%s) - start )) s"
echo "window: $passed passed, $failed failed"
exit $status
