#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (in the sanitizer build, build-asan) and runs each
# for the given number of seconds (default 30). Fails when a target finds a crash.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
targets=()
for src in fuzz/*.cpp; do
  [ -e "$src" ] && targets+=("$(basename "$src" .cpp)")
done
[ ${#targets[@]} -eq 0 ] && exit 0
tools/sanitize-build.sh --target "${targets[@]}"
for name in "${targets[@]}"; do
  corpus=build-asan/corpus-$name
  mkdir -p "$corpus"
  [ -d "fuzz/seeds/$name" ] && cp -n fuzz/seeds/"$name"/* "$corpus"/ 2>/dev/null || true
  echo "fuzzing $name for ${seconds}s"
  build-asan/"$name" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
    -artifact_prefix=build-asan/"$name"- "$corpus" 2>build-asan/"$name".log || {
    tail -n 40 build-asan/"$name".log; exit 1; }
done
