#!/usr/bin/env bash
# Runs the window tests (CTest label "gui") of the build folder given on virtual displays,
# as many displays at once as jobs. Each display runs one test at a time (its tests share
# its keyboard focus and pointer) and takes the next test from one shared list, so every
# display stays busy until the list is empty. Where an earlier run left its times, the
# longest tests go first.
# Usage: run-window-tests.sh BUILD_DIR JOBS
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
jobs=${2:-$(nproc)}
exec python3 "$here/run-window-tests.py" "$build" "$jobs"
