#!/usr/bin/env bash
# Writes CODE-MAP.md: one line per source file, the first sentence of its top comment
# (the comment block above the first line of code).
set -euo pipefail
cd "$(dirname "$0")/.."
# The comment marker is "//" in C++ files and "#" in scripts, so that an #include line is
# never read as a comment.
first_sentence() {
  local marker='\/\/'
  case "$1" in *.sh) marker='#' ;; esac
  awk -v m="$marker" '
    BEGIN { start = "^[[:space:]]*" m; strip = start "[[:space:]]?" }
    NR == 1 && /^#!/ { next }
    $0 ~ start {
      line = $0; sub(strip, "", line)
      if (line == "" && text != "") exit
      text = text (text == "" ? "" : " ") line
      if (text ~ /[.:]$/ || text ~ /\. /) exit
      next
    }
    /^[[:space:]]*$/ && text == "" { next }
    { exit }
    END { sub(/\. .*/, ".", text); print (text == "" ? "(no top comment)" : text) }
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
