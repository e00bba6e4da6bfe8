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
  # build inputs: the IEEE maker registry, the XML reader for device descriptions
  ieee-data libpugixml-dev
  # package (make deb): dpkg-shlibdeps, and file to find the programs it reads
  dpkg-dev file
  # run: the console tools the scan uses, and something to open web pages
  iproute2 iputils-ping xdg-utils
  # test
  libgtest-dev libgmock-dev chromium firefox-esr webkit2gtk-driver xvfb xauth x11-utils openbox wmctrl xdotool
  nftables openssl procps python3
  # bench: the yardstick Check all is measured against (bench/scan.sh)
  fping
  desktop-file-utils appstream
  # test: the terminals whose argument forms are tried on the real programs
  dbus-daemon xterm zutty xfce4-terminal lxterminal sakura kitty alacritty
  rxvt-unicode stterm
)
# Installed without what they recommend (a file manager, a help browser):
# only the terminals themselves are tried.
BARE_PACKAGES=(gnome-terminal mate-terminal)

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

missing=()
for p in "${PACKAGES[@]}"; do
  # node and npm may come from elsewhere than Debian (a newer Node.js); take them as they are.
  if [[ $p == nodejs && -n $(command -v node) ]] || [[ $p == npm && -n $(command -v npm) ]]; then
    continue
  fi
  installed "$p" || missing+=("$p")
done
bare=()
for p in "${BARE_PACKAGES[@]}"; do installed "$p" || bare+=("$p"); done

if ((${#missing[@]} + ${#bare[@]})); then
  echo "deps: installing ${missing[*]} ${bare[*]}"
  sudo=()
  if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || { echo "deps: need root (or sudo) to install: ${missing[*]} ${bare[*]}" >&2; exit 1; }
    sudo=(sudo)
  fi
  "${sudo[@]}" apt-get update -qq
  if ((${#missing[@]})); then
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
  fi
  if ((${#bare[@]})); then
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${bare[@]}" >/dev/null
  fi
fi

# npm ci only when the installed tree is older than the lock file.
stamp=node_modules/.package-lock.json
if [[ ! -f $stamp || package-lock.json -nt $stamp ]]; then
  echo "deps: npm ci"
  npm ci --no-audit --no-fund --loglevel=error
fi
