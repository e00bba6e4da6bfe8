#!/usr/bin/env bash
# Runs the Windows build's tests under Wine:
#   tools/test-windows.sh WIN_BUILD_DIR LINUX_BUILD_DIR
# first zemvo_tests.exe, then the real zemvo.exe (tools/test-windows-window.sh)
# and the installer (tools/test-windows-installer.sh) on an X display of their
# own, then (as root, where network namespaces can be made) the scan of the
# fake home network beside the Linux build's.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
win=${1:?usage: test-windows.sh WIN_BUILD_DIR LINUX_BUILD_DIR}
linux=${2:?usage: test-windows.sh WIN_BUILD_DIR LINUX_BUILD_DIR}

# Wine runs x86-64 Windows programs only on an x86-64 host.
if [[ $(uname -m) != x86_64 ]]; then
  echo "test-windows: skipped: this host is $(uname -m), and Wine here cannot run x86-64 Windows programs"
  exit 0
fi

export WINEPREFIX=$win/wine-prefix WINEDEBUG=-all
# No Mono or Gecko installer prompts while the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)

# One X display for every Wine program below (the window's test looks at its
# windows; the others get a desktop that answers at once).
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb=$!
wm=
# Whatever ends the run (a failed step included) ends the display and Wine's server too.
trap 'wineserver -k 2>/dev/null || true; [[ -z $wm ]] || kill "$wm" 2>/dev/null; kill "$xvfb" 2>/dev/null || true' EXIT
for ((i = 0; i < 100; i++)); do [[ -s $display_file ]] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$display_file")"
rm -f "$display_file"
# A window manager, so the windows have their title bars as on a desktop.
if command -v openbox >/dev/null; then
  openbox >/dev/null 2>&1 &
  wm=$!
fi

# A server that stays up between the calls below; without it Wine's first
# start may hang while the prefix is made.
mkdir -p "$WINEPREFIX"
wineserver -p 2>/dev/null || true  # one may be running already for this prefix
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

# The notification area exists only on a Wine desktop of its own: there the
# balloon tests run rather than skip, and a skip is a failure. Their output
# goes to a file, since Wine's services outlive the run and would hold a pipe.
notices=$(mktemp)
timeout -k 10 120 "$wine" explorer /desktop=zemvo-notices,1024x768 "$win/zemvo_tests.exe" \
  --gtest_brief=0 --gtest_filter='WindowsNotifier.*' >"$notices" 2>&1 </dev/null || status=$?
if grep -q '^\[  PASSED  \]' "$notices" && ! grep -Eq '^\[  (SKIPPED|FAILED)  ?\]' "$notices"; then
  echo "test-windows: the notifier's tests on a desktop with a notification area: $(grep '^\[  PASSED  \]' "$notices")"
else
  cat "$notices"
  echo "test-windows: the notifier's tests did not all run and pass on a desktop with a notification area"
  status=1
fi
rm -f "$notices"

# The real program, as a user without the WebView2 Runtime meets it, and the
# installer, each bounded.
timeout -k 10 300 bash "$here/tools/test-windows-window.sh" "$win" "$win/zemvo-missing-runtime.png" || status=$?
echo "test-windows: the window's screenshot is $win/zemvo-missing-runtime.png"
timeout -k 10 300 bash "$here/tools/test-windows-installer.sh" "$win" || status=$?

# WinHTTP against servers of our own, in a mount namespace with a wineserver
# and a prefix of its own.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
bash "$here/tools/test-windows-https.sh" "$win" || status=$?

# The scan beside the Linux build's, with a wineserver of its own in the
# scanning host's namespace.
timeout -k 10 900 bash "$here/tests/netns/windows-scan.sh" "$win" "$linux" || status=$?
exit $status
