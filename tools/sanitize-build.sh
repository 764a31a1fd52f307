#!/usr/bin/env bash
# Configures and builds build-asan: clang with AddressSanitizer and UndefinedBehaviorSanitizer,
# the tests and the libFuzzer targets, all over one instrumented library. The sanitizer test
# pass and tools/fuzz.sh share it. Arguments go to cmake --build (e.g. --target NAME).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${PELLMAR_JOBS:-$(nproc 2>/dev/null || echo 2)}
CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLMAR_WERROR=ON \
  -DPELLMAR_SANITIZE=ON -DPELLMAR_FUZZ=ON >/dev/null
cmake --build build-asan -j "$jobs" "$@"
