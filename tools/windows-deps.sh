#!/usr/bin/env bash
# Installs what the Windows build needs, and only what is missing: the
# mingw-w64 cross compiler (posix threads), Wine to run its tests, and
# GoogleTest's sources to build with it. Asio and nlohmann-json are the
# host's header-only packages (tools/deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(g++-mingw-w64-x86-64-posix wine wine64 googletest libasio-dev nlohmann-json3-dev cmake make)

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

missing=()
for p in "${PACKAGES[@]}"; do installed "$p" || missing+=("$p"); done
if ((${#missing[@]})); then
  echo "windows-deps: installing ${missing[*]}"
  sudo=()
  if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || { echo "windows-deps: need root (or sudo) to install: ${missing[*]}" >&2; exit 1; }
    sudo=(sudo)
  fi
  "${sudo[@]}" apt-get update -qq
  # Wine's recommendations (fonts, desktop menus, 32-bit pieces) are not needed to run console tests.
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
