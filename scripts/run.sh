#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the program and starts it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
# Only the program and the modules it loads: tests and benchmarks are for developers.
CANTIVO_TARGETS=${CANTIVO_TARGETS:-cantivo} CANTIVO_BUILD_TYPE=${CANTIVO_BUILD_TYPE:-RelWithDebInfo} CANTIVO_BUILD_DIR=${CANTIVO_BUILD_DIR:-$top/build-run} \
  "$top/scripts/build.sh"
build=${CANTIVO_BUILD_DIR:-$top/build-run}
# First run: create the shared settings file, as an installer would.
"$build/bin/cantivo" --prepare-settings
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Cantivo needs a graphical display. Without one, run it under a virtual display: xvfb-run -a $0"
  exit 1
fi
exec "$build/bin/cantivo" "$@"
