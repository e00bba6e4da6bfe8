#!/usr/bin/env bash
# Installs what the Windows build needs, and only what is missing: the
# mingw-w64 cross compiler (posix threads), Wine to run its tests, GoogleTest's
# sources to build with it, NSIS for the installer, Xvfb, openbox, xdotool, xprop and ImageMagick for the
# window's test, and Microsoft's WebView2 SDK from NuGet. Asio and
# nlohmann-json are the host's header-only packages (tools/deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(g++-mingw-w64-x86-64-posix wine wine64 googletest libasio-dev nlohmann-json3-dev cmake make
          nsis xvfb xauth openbox xdotool x11-utils imagemagick)

# Wine runs x86-64 programs only on an x86-64 host; elsewhere the Windows
# build is made but not run (tools/test-windows.sh says so).
if [[ $(uname -m) != x86_64 ]]; then
  kept=()
  for p in "${PACKAGES[@]}"; do [[ $p == wine || $p == wine64 ]] || kept+=("$p"); done
  PACKAGES=("${kept[@]}")
fi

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

# The WebView2 SDK: one pinned version of Microsoft.Web.WebView2, restored by
# the .NET client into the build folder (tools/webview2/webview2.csproj names
# it). The project is restored from a copy there, so the source tree gets no
# obj/ folder.
sdk=${1:-build-windows}/webview2-sdk
version=$(sed -n 's/.*Include="Microsoft.Web.WebView2" Version="\([^"]*\)".*/\1/p' tools/webview2/webview2.csproj)
if [[ ! -f $sdk/packages/microsoft.web.webview2/$version/build/native/include/WebView2.h ]]; then
  command -v dotnet >/dev/null || { echo "windows-deps: the .NET client (dotnet) is needed to restore the WebView2 SDK" >&2; exit 1; }
  echo "windows-deps: restoring Microsoft.Web.WebView2 $version"
  mkdir -p "$sdk"
  cp tools/webview2/webview2.csproj "$sdk/"
  # The project's framework is the installed SDK's own, so a machine with
  # another SDK than the one the project names restores the same package.
  framework=net$(dotnet --version | cut -d. -f1).0
  DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1 DOTNET_SKIP_FIRST_TIME_EXPERIENCE=1 \
    dotnet restore "$sdk/webview2.csproj" --packages "$sdk/packages" -p:TargetFramework="$framework" -v quiet
fi
ln -sfn "packages/microsoft.web.webview2/$version" "$sdk/current"
