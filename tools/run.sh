#!/usr/bin/env bash
# Installs what is missing, builds the release binary and starts the game. Arguments go to printbook.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target printbook
exec ./build/release/printbook "$@"
