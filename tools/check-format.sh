#!/usr/bin/env bash
# Fails when a C++ file under src, tests, bench, fuzz or tools differs from what clang-format
# makes of it with the repository's .clang-format; names each such file.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(find src tests bench fuzz tools -path tests/e2e/cases -prune -o -type f \( -name '*.cpp' -o -name '*.hpp' \) -print 2>/dev/null | sort)
[ ${#files[@]} -eq 0 ] && exit 0
report=$(mktemp)
trap 'rm -f "$report"' EXIT
if clang-format --dry-run -Werror "${files[@]}" 2>"$report"; then
  echo "check-format: every file is formatted"
  exit 0
fi
mapfile -t bad < <(grep -oE '^[^:]+\.(cpp|hpp):' "$report" | sort -u | tr -d ':')
printf '  %s\n' "${bad[@]}"
echo "check-format: ${#bad[@]} file(s) not formatted (clang-format -i FILE formats one)"
exit 1
