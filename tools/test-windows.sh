#!/usr/bin/env bash
# Runs the Windows build's tests under Wine:
#   tools/test-windows.sh WIN_BUILD_DIR LINUX_BUILD_DIR
# first zemvo_tests.exe, then (as root, where network namespaces can be made)
# the scan of the fake home network beside the Linux build's.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
win=${1:?usage: test-windows.sh WIN_BUILD_DIR LINUX_BUILD_DIR}
linux=${2:?usage: test-windows.sh WIN_BUILD_DIR LINUX_BUILD_DIR}

export WINEPREFIX=$win/wine-prefix WINEDEBUG=-all
# No Mono or Gecko installer prompts while the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)

# A server that stays up between the calls below; without it Wine's first
# start may hang while the prefix is made.
mkdir -p "$WINEPREFIX"
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
"$wine" wineboot -i >/dev/null 2>&1 || true

# Bounded: a Wine start that hangs (seen once, on a busy machine) is ended
# and tried once more, instead of holding the whole run. The HTTPS tests need
# their servers and a root store of their own: they run below.
run_tests() {
  timeout -k 10 600 "$wine" "$win/zemvo_tests.exe" --gtest_brief=1 --gtest_filter='-WindowsHttpsOnLoopback.*'
}
status=0
run_tests || status=$?
if ((status == 124 || status == 137)); then
  echo "test-windows: the test program did not finish in time; trying once more"
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  wineserver -p
  status=0
  run_tests || status=$?
fi

# WinHTTP against servers of our own, in a mount namespace with a wineserver
# and a prefix of its own.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
bash "$here/tools/test-windows-https.sh" "$win" || status=$?

# The scan beside the Linux build's, with a wineserver of its own in the
# scanning host's namespace.
timeout -k 10 900 bash "$here/tests/netns/windows-scan.sh" "$win" "$linux" || status=$?
exit $status
