#!/usr/bin/env bash
# Builds Pellmar and runs every check: the layer order of the includes, the formatting,
# the unit, screen and end-to-end tests through CTest, the same tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzz target for a bounded time
# (PELLMAR_FUZZ_SECONDS, default 30). Every step runs; the last line is the verdict.
set -uo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh --test || exit 1
jobs=${PELLMAR_JOBS:-$(nproc 2>/dev/null || echo 2)}
export PELLMAR_JOBS=$jobs
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

failed=()
step() {
  local name=$1
  shift
  echo "== $name"
  if ! "$@"; then
    failed+=("$name")
    echo "== $name: FAILED"
  fi
}

tests_pass() {
  cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLMAR_WERROR=ON >/dev/null &&
    cmake --build build-test -j "$jobs" &&
    ctest --test-dir build-test --output-on-failure -j "$jobs"
}

# The whole suite again: it takes seconds, the instrumented build is shared with the fuzz
# targets, and the end-to-end cases then run the instrumented program as well.
sanitizer_pass() {
  tools/sanitize-build.sh && ctest --test-dir build-asan --output-on-failure -j "$jobs"
}

step "layers" tools/check-layers.sh
step "format" tools/check-format.sh
step "tests" tests_pass
step "sanitizers" sanitizer_pass
step "fuzz" tools/fuzz.sh "${PELLMAR_FUZZ_SECONDS:-30}"

if [ ${#failed[@]} -eq 0 ]; then
  echo "tools/test.sh: PASSED (layers, format, tests, sanitizers, fuzz)"
else
  echo "tools/test.sh: FAILED: ${failed[*]}"
  exit 1
fi
