#!/usr/bin/env bash
# Installs what building, running and testing Zemvo needs, and only what is
# missing: Debian packages with apt-get, the page tooling with npm ci.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  # build
  g++ cmake make pkg-config nodejs npm
  libwebkit2gtk-4.1-dev libgtk-3-dev libasio-dev nlohmann-json3-dev
  libcurl4-openssl-dev libbrotli-dev ca-certificates
  # package (make deb): dpkg-shlibdeps, and file to find the programs it reads
  dpkg-dev file
  # run: the console tools the scan uses, and something to open web pages
  iproute2 iputils-ping xdg-utils
  # test
  libgtest-dev libgmock-dev chromium webkit2gtk-driver xvfb xauth x11-utils openbox
  nftables openssl procps
  desktop-file-utils appstream
  # test: the terminals whose argument forms are tried on the real programs
  dbus-daemon xterm zutty xfce4-terminal lxterminal sakura kitty alacritty
  rxvt-unicode stterm
)

missing=()
for p in "${PACKAGES[@]}"; do
  # node and npm may come from elsewhere than Debian (a newer Node.js); take them as they are.
  if [[ $p == nodejs && -n $(command -v node) ]] || [[ $p == npm && -n $(command -v npm) ]]; then
    continue
  fi
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "deps: installing ${missing[*]}"
  sudo=()
  if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || { echo "deps: need root (or sudo) to install: ${missing[*]}" >&2; exit 1; }
    sudo=(sudo)
  fi
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# npm ci only when the installed tree is older than the lock file.
stamp=node_modules/.package-lock.json
if [[ ! -f $stamp || package-lock.json -nt $stamp ]]; then
  echo "deps: npm ci"
  npm ci --no-audit --no-fund --loglevel=error
fi
