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

# pugixml: Debian's package holds it built for this machine only, so the
# Windows build compiles its source, taken from Debian's own source package.
# The machine's package sources are read as source lists in a folder of our
# own, so the system's apt configuration stays as it is.
third=${1:-build-windows}/third_party
if [[ ! -f $third/pugixml/src/pugixml.cpp ]]; then
  echo "windows-deps: fetching pugixml's source package"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/parts" "$work/lists/partial" "$work/get"
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -f $f ]] && sed 's/^Types:.*/Types: deb-src/' "$f" >"$work/parts/$(basename "$f")"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f $f ]] && sed -n 's/^deb \(.*\)/deb-src \1/p' "$f" >"$work/parts/$(basename "$f").list"
  done
  apt_src=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$work/parts"
           -o "Dir::State::Lists=$work/lists" -o APT::Sandbox::User=root)
  apt-get "${apt_src[@]}" update -qq
  (cd "$work/get" && apt-get "${apt_src[@]}" source --download-only -qq pugixml >/dev/null)
  mkdir -p "$third/pugixml"
  tar -xzf "$work"/get/pugixml_*.orig.tar.gz -C "$third/pugixml" --strip-components=1
fi
