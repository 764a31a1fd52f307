#!/usr/bin/env bash
# Builds Pellmar and runs every test: unit, screen and end-to-end tests through CTest,
# then each fuzz target for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh --test
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLMAR_WERROR=ON
cmake --build build-test -j "$jobs"
ctest --test-dir build-test --output-on-failure -j "$jobs"
tools/fuzz.sh "${PELLMAR_FUZZ_SECONDS:-30}"
