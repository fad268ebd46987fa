#!/usr/bin/env bash
# The purchase crash test with many more kills than CI runs: tools/soak_purchases.sh [CYCLES]
# (default 2000). Builds the release tests first.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target test_store
PB_PURCHASE_CRASH_CYCLES="${1:-2000}" build/release/tests/test_store --gtest_filter='PurchaseCrash.*'
