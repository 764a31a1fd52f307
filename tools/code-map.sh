#!/usr/bin/env bash
# Writes CODE-MAP.md: one line per source file, the first sentence of its top comment.
set -euo pipefail
cd "$(dirname "$0")/.."
first_sentence() {
  awk '
    NR == 1 && /^#!/ { next }
    /^[[:space:]]*(\/\/|#)/ {
      line = $0; sub(/^[[:space:]]*(\/\/|#)[[:space:]]?/, "", line)
      if (line == "" && text != "") exit
      text = text (text == "" ? "" : " ") line
      if (text ~ /[.:]$/ || text ~ /\. /) exit
      next
    }
    text != "" { exit }
    { next }
    END { sub(/\. .*/, ".", text); print text }
  ' "$1"
}
{
  echo "# Code map"
  echo
  echo "One line per source file: its role. Regenerate with \`tools/code-map.sh\`."
  for dir in src tests bench fuzz tools; do
    [ -d "$dir" ] || continue
    echo
    echo "## $dir/"
    echo
    find "$dir" -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.sh' \) | sort | while read -r f; do
      echo "- \`$f\`: $(first_sentence "$f")"
    done
  done
} > CODE-MAP.md
