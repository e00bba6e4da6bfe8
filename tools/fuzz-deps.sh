#!/usr/bin/env bash
# Installs what the fuzz targets need, and only when missing: clang 16 with its
# runtime libraries (libFuzzer and the sanitizers). Version 16, not Debian's
# default 14, because the argument readers use std::expected, which clang 14
# cannot compile from GCC 12's library.
set -euo pipefail
PACKAGES=(clang-16 libclang-rt-16-dev)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
((${#missing[@]})) || exit 0
echo "fuzz-deps: installing ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "fuzz-deps: need root (or sudo) to install: ${missing[*]}" >&2; exit 1; }
  sudo=(sudo)
fi
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
