#!/usr/bin/env bash
# ThreadSanitizer over the threads of the sync station, of the resource packs and of the
# cue documents composed and read side by side (song store, song import, planning-service
# cache). The
# files that run or share those threads (socket layer and station engine; pack installer,
# zip and cabinet readers, the Resource Manager and its pages) and their test files are
# compiled with -fsanitize=thread into a build folder of their own and linked, in place of
# their ordinary objects, with the ordinary build's other libraries: only the code under
# test is instrumented, as the system libraries are not. Then the tests of those threads
# run (socket watcher, receive thread, watchdog, sender; installer, install and online
# workers; document workers); the window tests on a virtual display of their own. The test
# command does not run it. Needs the ordinary build of online_tests, setup_tests,
# setup_gui_tests, base_tests, model_tests and library_tests.
# Exits 66 when ThreadSanitizer reported anything or a test failed.
#   CANTIVO_BUILD_DIR       the ordinary build (build)
#   CANTIVO_TSAN_BUILD_DIR  the build folder (build-tsan)
#   CANTIVO_JOBS            compilers at once (3)
#   CANTIVO_TSAN_PROGRAMS   only these test programs (all)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${CANTIVO_BUILD_DIR:-$top/build}" && pwd)
tsan=${CANTIVO_TSAN_BUILD_DIR:-$top/build-tsan}
mkdir -p "$tsan"
tsan=$(cd "$tsan" && pwd)

# The cue exchange's XML path (cue records, script and song documents) and what it reads,
# for the tests that compose and read documents on several threads.
cue_exchange="$(cd "$top" && echo model/*.cpp base/*.cpp) media/MediaData.cpp media/MediaClassification.cpp media/TransitionTable.cpp platform/Archive.cpp"

# Each program: its instrumented sources and the tests to run. The cache's kill test forks
# a child that starts threads, which ThreadSanitizer refuses: it runs in the ordinary build.
programs=(
  "online_tests|online/SocketComm.cpp online/SynchoraEngine.cpp online/tests/SynchoraStationTests.cpp online/TeamlyreData.cpp online/TeamlyreDataManager.cpp online/tests/TeamlyreDataTests.cpp $cue_exchange|SocketComm.*:StationTest.*:TeamlyreData.*:TeamlyreCacheTest.*-TeamlyreCacheTest.ASaveKilled*|core"
  "base_tests|base/ParallelWork.cpp base/tests/ParallelWorkTests.cpp|ParallelWork.*|core"
  "model_tests|$cue_exchange model/tests/CueDocumentThreadsTests.cpp|CueDocumentThreads.*|core"
  "library_tests|library/SongLoadSave.cpp library/OleDb.cpp library/tests/SongCueStorageTests.cpp library/tests/SongLoadSaveTests.cpp $cue_exchange|CueStorageTest.*:SongLoadSaveTest.DocumentsHandedToAWriter*|core"
  "setup_tests|setup/ResourcePack.cpp setup/ResourcePackSources.cpp setup/ZipReader.cpp setup/ZipTargetFolder.cpp setup/CabinetReader.cpp setup/tests/ResourcePackTests.cpp setup/tests/CabinetReaderTests.cpp|InstallerTest.*:CabinetTest.*|core"
  "setup_gui_tests|setup/ResourcePack.cpp setup/ResourcePackSources.cpp setup/ZipReader.cpp setup/ZipTargetFolder.cpp setup/CabinetReader.cpp setup/gui/ResourceManagerDlg.cpp setup/gui/ResourcePages.cpp setup/tests/gui/ResourceManagerGuiTests.cpp|ResourceManagerTest.*|gui"
)

# Writes the compile commands (one a line) and the link command of a program.
plan() {
  python3 - "$top" "$build" "$tsan" "$1" "$2" <<'PY'
import json, os, shlex, subprocess, sys
top, build, tsan, program, sources = sys.argv[1:6]
sources = [os.path.join(top, s) for s in sources.split()]
entries = {e["file"]: e for e in json.load(open(os.path.join(build, "compile_commands.json")))}
objects = {}   # ordinary object (relative to the build) -> instrumented object
for source in sources:
    entry = entries.get(source)
    if entry is None:
        sys.exit(f"tsan: {source} is not in the ordinary build")
    args = shlex.split(entry["command"])
    out, kept, skip = None, [], False
    for i, a in enumerate(args):
        if skip:
            skip = False
            continue
        if a == "-o":
            skip = True
            out = args[i + 1]
            continue
        # The precompiled header was made with the ordinary flags: the compiler reads the
        # header it stands for instead.
        if a in ("-Werror", "-Winvalid-pch", "-fpch-preprocess") or a.startswith("-Werror="):
            continue
        kept.append(a)
    target = os.path.join(tsan, "obj", os.path.relpath(source, top) + ".o")
    os.makedirs(os.path.dirname(target), exist_ok=True)
    objects[out] = target
    compile_args = [kept[0], "-fsanitize=thread", "-O1", "-o", target] + kept[1:]
    with open(os.path.join(tsan, program + ".compile"), "a") as f:
        f.write("cd " + shlex.quote(entry["directory"]) + " && " + shlex.join(compile_args) + "\n")
commands = subprocess.run(["ninja", "-C", build, "-t", "commands", program], check=True, capture_output=True,
                          text=True).stdout.strip().splitlines()
link = commands[-1]
for cut in (": && ", "cd " + build + " && "):
    if link.startswith(cut):
        link = link[len(cut):]
link = link.split(" && ")[0]
args = shlex.split(link)
result = [args[0], "-fsanitize=thread"]
own = [o for o in objects.values()]
placed = False
for a in args[1:]:
    if a in objects:
        continue
    if a == "-o":
        # Instrumented objects come before the libraries, so their archive members are
        # never pulled in.
        result += own
        placed = True
    result.append(a)
assert placed, "no output in the link command"
i = result.index("-o")
result[i + 1] = os.path.join(tsan, "bin", program)
os.makedirs(os.path.join(tsan, "bin"), exist_ok=True)
with open(os.path.join(tsan, program + ".link"), "w") as f:
    f.write("cd " + shlex.quote(build) + " && " + shlex.join(result) + "\n")
PY
}

# CANTIVO_TSAN_PROGRAMS (names, blank-separated) runs only those programs.
if [ -n "${CANTIVO_TSAN_PROGRAMS:-}" ]; then
  chosen=()
  for entry in "${programs[@]}"; do
    [[ " $CANTIVO_TSAN_PROGRAMS " == *" ${entry%%|*} "* ]] && chosen+=("$entry")
  done
  programs=("${chosen[@]}")
fi

for entry in "${programs[@]}"; do
  IFS='|' read -r program sources _ _ <<<"$entry"
  rm -f "$tsan/$program.compile"
  plan "$program" "$sources"
done
# Each source once, several at a time.
cat "$tsan"/*.compile | sort -u | xargs -d '\n' -P "${CANTIVO_JOBS:-3}" -I{} bash -ec '{}'
for entry in "${programs[@]}"; do
  IFS='|' read -r program _ _ _ <<<"$entry"
  bash -e "$tsan/$program.link"
done

# A report fails its program (exit code 66) but the run goes on, so one run shows them all.
export TSAN_OPTIONS="exitcode=66 halt_on_error=0 second_deadlock_stack=1 suppressions=$top/scripts/tsan.supp ${TSAN_OPTIONS:-}"
status=0
for entry in "${programs[@]}"; do
  IFS='|' read -r program _ filter kind <<<"$entry"
  log="$tsan/$program.log"
  runner=()
  [ "$kind" = gui ] && runner=("$top/scripts/with-xvfb.sh")
  result=0
  "${runner[@]}" "$tsan/bin/$program" --gtest_filter="$filter" >"$log" 2>&1 || result=$?
  [ "$result" -eq 0 ] || status=66
  passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\..*/\1/p' "$log")
  failed=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\?, .*/\1/p' "$log")
  reports=$(grep -c 'WARNING: ThreadSanitizer' "$log" || true)
  echo "tsan: $program: ${passed:-0} passed, ${failed:-0} failed, $reports ThreadSanitizer reports (log $log)"
done
exit "$status"
