#!/usr/bin/env bash
# The stores' kill -9 test, long: CYCLES SIGKILL cycles (1000 by default; CI runs 100).
#   tools/crash-soak.sh [CYCLES]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target test_storage
PB_CRASH_CYCLES="${1:-1000}" build/release/tests/test_storage --gtest_filter='CrashSafetyTest.*'
