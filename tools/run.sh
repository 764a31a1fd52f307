#!/usr/bin/env bash
# Builds Pellmar and starts it in this terminal. Arguments go to the program (the start
# directories of the two panels, in DOS form: "D:\WORK" or a drive letter).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELLMAR_TESTS=OFF >/dev/null
cmake --build build --target pellmar
exec build/pellmar "$@"
