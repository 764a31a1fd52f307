#!/usr/bin/env bash
# Builds Pellmar and starts it in this terminal, in the directory it was called from.
# Arguments go to the program: the start directories of the two panels, in DOS form
# ('D:\WORK', quoted for the shell, or a drive letter) or as Linux paths (/srv/data).
set -euo pipefail
here=$(pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
tools/deps.sh
# -O2: GCC 12 warns falsely (-Wrestrict) inside std::string at -O3.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DPELLMAR_TESTS=OFF >/dev/null
# The program, its companion tools (qxv, qxe) and its help file, beside each other.
cmake --build build --target pellmar qxv qxe pellmar_help_file
cd "$here"
exec "$root/build/pellmar" "$@"
