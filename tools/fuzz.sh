#!/usr/bin/env bash
# Runs fuzz targets with libFuzzer, ASan and UBSan (needs clang: apt-get install clang).
#   tools/fuzz.sh TARGET SECONDS [libFuzzer options...]   one target, e.g. tools/fuzz.sh base64 300
#   tools/fuzz.sh all SECONDS                             every target in turn
# Targets are tests/fuzz/<target>.cpp. Inputs that add coverage go to build/fuzz/corpus/<target>
# (the committed seeds in tests/fuzz/seeds/<target> are read, never written); an input that
# crashes lands in build/fuzz/crashes/<target>/ - add it to the seeds once it is fixed.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 2 ]; then
  echo "usage: tools/fuzz.sh TARGET|all SECONDS [libFuzzer options...]" >&2
  exit 2
fi
target=$1 seconds=$2
shift 2
command -v clang++ >/dev/null || { echo "fuzz: clang++ is not installed (apt-get install clang)" >&2; exit 2; }

if [ "$target" = all ]; then
  targets=()
  for f in tests/fuzz/*.cpp; do
    name=$(basename "$f" .cpp)
    [ "$name" = Replay ] || targets+=("$name")
  done
else
  [ -f "tests/fuzz/$target.cpp" ] || { echo "fuzz: no target tests/fuzz/$target.cpp" >&2; exit 2; }
  targets=("$target")
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
failed=0
for t in "${targets[@]}"; do
  corpus=build/fuzz/corpus/$t crashes=build/fuzz/crashes/$t log=build/fuzz/logs/$t.log
  mkdir -p "$corpus" "$crashes" build/fuzz/logs
  dict=()
  [ -e "tests/fuzz/$t.dict" ] && dict=("-dict=tests/fuzz/$t.dict")
  echo "fuzz: $t for ${seconds}s (log: $log)"
  if "build/fuzz/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -print_final_stats=1 -timeout=30 \
    -rss_limit_mb=2048 -artifact_prefix="$crashes/" "${dict[@]}" "$@" "$corpus" "tests/fuzz/seeds/$t" >"$log" 2>&1; then
    grep -E "^#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units" "$log" | sed "s/^/fuzz: $t: /"
  else
    failed=1
    echo "fuzz: $t FAILED; input kept in $crashes/" >&2
    tail -n 40 "$log" >&2
  fi
done
exit $failed
