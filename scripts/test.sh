#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds everything and runs every test:
# core tests without a display, window tests on virtual displays.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
stage_start=$(date +%s)
# Prints how long the stage that just ended took.
stage() {
  local now; now=$(date +%s)
  echo "== $1: $((now - stage_start)) s"
  stage_start=$now
}
"$top/scripts/install-deps.sh"
stage "packages"
# No folder may include a header of a folder above it.
python3 "$top/scripts/check-layers.py" "$top"
stage "layer check"
# Every hook the program calls is installed by its wiring, has a default where it is
# called, or is a seam listed with its reason (scripts/hook-seams.txt).
python3 "$top/scripts/check-hooks.py" "$top"
stage "hook check"
# Line tables only (-g1): a failing test's backtrace still names files and lines, and the
# build of a two-core machine takes a fifth less time than with full debug information.
CANTIVO_BUILD_TYPE=${CANTIVO_BUILD_TYPE:-Debug} "$top/scripts/build.sh" -DCANTIVO_WERROR=ON -DCANTIVO_BENCHMARKS=OFF \
  -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1
stage "build"
build=${CANTIVO_BUILD_DIR:-$top/build}
cd "$build"
# The test processes share one GStreamer registry (testsupport/TestEnvironment.cpp). Scan
# it here, once and alone, before they start: when dozens of test processes found it
# missing and scanned the plugins side by side on a loaded two-core machine, one of them
# could end up with a plugin missing from its registry. A registry left by an earlier run
# (with any plugin that failed there marked as broken) is scanned afresh.
export GST_REGISTRY="${TMPDIR:-/tmp}/cantivo-test-gst-registry.bin"
rm -f "$GST_REGISTRY"
gst-inspect-1.0 >/dev/null 2>&1 || true
stage "GStreamer registry"
jobs=$(nproc)
status=0
ctest -L core --output-on-failure --no-tests=ignore -j"$jobs" || status=1
stage "core tests"
# Each window test program gets a virtual display of its own (its tests share that
# display's keyboard focus and pointer, so they run one at a time there).
timeout 1800 "$top/scripts/run-window-tests.sh" "$build" "$jobs" || status=1
stage "window tests"
# Tests that need two monitors run under Xorg's dummy driver (as root). A machine where
# that server cannot start skips them with a warning; failing tests fail the run.
# The pair test of the live output (every kind of cue after every other, through the
# built program, slide shows included) takes about 4 minutes of this stage, the whole
# stage about 5.5 on a quiet machine and up to 9 where the office starts slowly: 900 s.
multi=0
timeout 900 "$top/output/tests/xdummy-run.sh" \
  ctest -L '^multimonitor$' --output-on-failure --no-tests=error -j1 || multi=$?
case $multi in
  0) ;;
  77) echo "warning: the two-monitor tests were skipped: no dummy X server" >&2 ;;
  *) echo "the two-monitor tests failed (status $multi)" >&2; status=1 ;;
esac
# The stage display's own monitor: three displays.
multi=0
XDUMMY_DISPLAYS=3 timeout 300 "$top/output/tests/xdummy-run.sh" \
  ctest -L '^multimonitor3$' --output-on-failure --no-tests=error -j1 || multi=$?
case $multi in
  0) ;;
  77) echo "warning: the three-monitor tests were skipped: no dummy X server" >&2 ;;
  *) echo "the three-monitor tests failed (status $multi)" >&2; status=1 ;;
esac
stage "multi-display tests"
# The optional fuzz stage, after the required ones, run when CANTIVO_FUZZ_SECONDS is set
# (seconds per target; its build of its own takes long on a small machine, so CI leaves it
# out): where clang has libFuzzer, each fuzz target runs that long under AddressSanitizer
# and UBSan. A machine without libFuzzer skips it with a warning; a finding fails the run.
if [ -n "${CANTIVO_FUZZ_SECONDS:-}" ] && [ "$CANTIVO_FUZZ_SECONDS" != 0 ]; then
  fuzz=0
  "$top/scripts/fuzz.sh" || fuzz=$?
  case $fuzz in
    0|77) ;;
    *) echo "the fuzz run found a fault (status $fuzz)" >&2; status=1 ;;
  esac
  stage "fuzz"
fi
exit $status
