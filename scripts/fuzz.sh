#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer under AddressSanitizer and UBSan (the
# targets and every library of ours they use, in a build folder of their own) and runs
# each for a short time from its corpus. Exits 77, after a warning, when no compiler
# with libFuzzer is installed. The vptr check of UBSan stays off: it wants the type
# information of window classes that the core libraries only name.
#   CANTIVO_FUZZ_SECONDS  seconds per target (60)
#   CANTIVO_FUZZ_BUILD_DIR  the build folder (build-fuzz)
#   CANTIVO_FUZZ_JOBS  targets run side by side (one more than the cores this may use)
#   CANTIVO_FUZZ_ONLY  a ctest regular expression of the targets to run (all of them)
#   CANTIVO_JOBS  compiler jobs of the build
#   CANTIVO_FUZZ_TARGETS  what to build (fuzzers: every target); CANTIVO_FUZZ_BUILD_ONLY=1 builds only
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${CANTIVO_FUZZ_BUILD_DIR:-$top/build-fuzz}
seconds=${CANTIVO_FUZZ_SECONDS:-60}
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf '#include <cstddef>\n#include <cstdint>\nextern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }\n' \
  >"$probe/probe.cpp"
if ! command -v clang++ >/dev/null || ! clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null; then
  echo "warning: no compiler with libFuzzer (clang): the fuzz run was skipped" >&2
  exit 77
fi
flags="-fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=undefined -fno-omit-frame-pointer -fsanitize=fuzzer-no-link"
# The sanitizers' runtime as a shared library: the program's modules (linked with
# --no-undefined) then link it as the programs do, and share it with them.
runtime=$(dirname "$(clang++ -print-file-name=libclang_rt.asan-x86_64.so)")
links="-shared-libsan -Wl,-rpath,$runtime"
CC=clang CXX=clang++ CANTIVO_BUILD_DIR="$build" CANTIVO_BUILD_TYPE=RelWithDebInfo \
  CANTIVO_TARGETS="${CANTIVO_FUZZ_TARGETS:-fuzzers}" \
  "$top/scripts/build.sh" -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$links" \
  -DCMAKE_SHARED_LINKER_FLAGS="$links" -DCMAKE_MODULE_LINKER_FLAGS="$links" -DCANTIVO_FUZZ_SECONDS="$seconds"
[ -n "${CANTIVO_FUZZ_BUILD_ONLY:-}" ] && exit 0
cd "$build"
# The targets share the machine's cores with nothing else here: they run side by side, one more
# than the cores, so that every target has its seconds and the stage still ends in time (29 targets
# two at a time on two cores make 15 rounds, over 30 minutes; three at a time make 10). A target
# waiting on its disk or in its start-up leaves its core to the others meanwhile.
jobs=${CANTIVO_FUZZ_JOBS:-$(( $(nproc) + 1 ))}
# The runtime is loaded after the C++ library the fuzzer brings, which it then checks no further.
ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:verify_asan_link_order=0} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1} \
  LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$top/fuzz/lsan.supp} \
  ctest -L '^fuzz$' ${CANTIVO_FUZZ_ONLY:+-R "$CANTIVO_FUZZ_ONLY"} --output-on-failure --no-tests=error \
  -j"$jobs"
