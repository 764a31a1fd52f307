#!/usr/bin/env bash
# Installs the Debian packages Pellmar needs when they are missing: through apt-get when
# run as root, otherwise it prints the one apt-get line to run and stops.
# Usage: tools/deps.sh [--test]
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config libvterm-dev)
if [ "${1:-}" = "--test" ]; then
  packages+=(libgtest-dev libgmock-dev clang clang-format libclang-rt-14-dev util-linux)
fi
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq || true
  apt-get install -y -qq "${missing[@]}"
else
  echo "Pellmar needs these Debian packages. Please run as root:"
  echo "  apt-get install -y ${missing[*]}"
  if command -v sudo >/dev/null 2>&1; then
    echo "(for instance: sudo apt-get install -y ${missing[*]})"
  else
    echo "(for instance: su -c 'apt-get install -y ${missing[*]}')"
  fi
  exit 1
fi
