#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the release build, then the ASan+UBSan build.
#   tools/test.sh            everything
#   tools/test.sh -L engine  only one label (extra arguments go to ctest)
# A full run ends with a short fuzz run of every target when clang is installed (tools/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/install-deps.sh

export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
jobs=$(nproc)
preset=release
[ "${CI:-}" = "true" ] && preset=ci

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$jobs"
ctest --test-dir "build/$preset" --output-on-failure -j "$jobs" "$@"

if [ "${PB_SKIP_ASAN:-}" != "1" ]; then
  asan=asan
  [ "${CI:-}" = "true" ] && asan=ci-asan
  cmake --preset "$asan" >/dev/null
  cmake --build --preset "$asan" -j "$jobs" --target all
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "build/$asan" --output-on-failure -j "$jobs" "$@"
fi

# A short fuzz run of every target (PB_FUZZ_SECONDS each, 20 by default) when clang is installed;
# only in a full run, not for one label. PB_SKIP_FUZZ=1 skips it. CI runs a fixed number of inputs
# from a fixed seed instead, so its verdict does not depend on the machine's speed or luck; longer
# searches are tools/fuzz.sh's job.
if [ "${PB_SKIP_ASAN:-}" != "1" ] && [ "${PB_SKIP_FUZZ:-}" != "1" ] && [ $# -eq 0 ] && command -v clang++ >/dev/null; then
  if [ "${CI:-}" = "true" ]; then
    ./tools/fuzz.sh all 300 -seed=1 -runs="${PB_FUZZ_RUNS:-100000}"
  else
    ./tools/fuzz.sh all "${PB_FUZZ_SECONDS:-20}"
  fi
fi
