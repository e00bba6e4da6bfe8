#!/usr/bin/env bash
# The real zemvo.exe under Wine, on the X display in DISPLAY, as a user without
# the WebView2 Runtime meets it (Wine has none):
#   tools/test-windows-window.sh WIN_BUILD_DIR SCREENSHOT.png
# The window opens with the message that names what is missing; Yes hands
# Microsoft's page to the desktop's browser opener (a stand-in here, so nothing
# leaves the machine), No opens nothing, and the program ends with the start-up
# failure on its error stream and no crash. A copy without its loader says so
# in words. Wine's prefix and server are the caller's (WINEPREFIX).
set -uo pipefail
win=${1:?usage: test-windows-window.sh WIN_BUILD_DIR SCREENSHOT.png}
shot=${2:?usage: test-windows-window.sh WIN_BUILD_DIR SCREENSHOT.png}
. "$(dirname "$0")/wine-checks.sh"
title='Zemvo - Version 1'
page='https://developer.microsoft.com/microsoft-edge/webview2/#download-section'

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The desktop's browser opener, as Wine's winebrowser finds it: it records the address.
mkdir -p "$work/bin"
cat >"$work/bin/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$*" >>"$work/opened"
EOF
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"

windows_titled() { [[ $(xdotool search --name "^$title\$" 2>/dev/null | wc -l) -ge $1 ]]; }
no_windows() { ! xdotool search --name "^$title\$" >/dev/null 2>&1; }
# The message box is the newest window of that title.
press() { xdotool search --name "^$title\$" | tail -1 | xargs -I{} xdotool windowactivate --sync {} >/dev/null 2>&1; xdotool key "$1"; }

# start EXE: runs it in the background; its status lands in $work/status.
start() {
  rm -f "$work/status"
  ( "$wine" "$1" >"$work/out" 2>"$work/err"; echo $? >"$work/status" ) &
}
ended() { [[ -f $work/status ]]; }
status_is() { [[ $(cat "$work/status" 2>/dev/null) == "$1" ]]; }
err_has() { grep -qF -- "$1" "$work/err"; }
no_crash() { ! grep -qiE 'unhandled|page fault|backtrace' "$work/err"; }
opened() { [[ -f $work/opened ]] && grep -qxF -- "$page" "$work/opened"; }
nothing_opened() { [[ ! -s $work/opened ]]; }

# Without a display every check below would say nothing true.
if ! xdotool getmouselocation >/dev/null 2>&1; then
  echo "window: no X display answers at DISPLAY='${DISPLAY:-}'"
  echo "window: 0 passed, 1 failed"
  exit 1
fi

# 1. The missing runtime, and Yes.
start "$win/zemvo.exe"
check "the window and the missing-runtime message open, titled '$title'" wait_for 60 windows_titled 2
main_icon() { xprop -id "$(xdotool search --name "^$title\$" | head -1)" _NET_WM_ICON 2>/dev/null | grep -q 'Icon (32 x 32)'; }
check "the main window carries the program's icon" main_icon
sleep 1  # let the message paint before the picture
import -window root "$shot" 2>/dev/null
check "a screenshot was taken ($shot)" test -s "$shot"
press Return
check "Yes hands Microsoft's download page to the browser opener" wait_for 30 opened
check "the program ends after the message" wait_for 30 ended
check "it ends with status 1" status_is 1
check "the error stream names what is missing" \
  err_has "error while running Zemvo: the Microsoft Edge WebView2 Runtime is not installed"
check "no crash" no_crash
check "no window is left" wait_for 10 no_windows

# 2. No opens nothing.
rm -f "$work/opened"
start "$win/zemvo.exe"
check "the message opens again" wait_for 60 windows_titled 2
press n
check "after No the program ends" wait_for 30 ended
check "it ends with status 1" status_is 1
check "No opens nothing" nothing_opened
check "no crash" no_crash

# 3. A copy without its loader tells what failed, in words.
mkdir -p "$work/alone"
cp "$win/zemvo.exe" "$work/alone/"
start "$work/alone/zemvo.exe"
check "without its loader the window still says why" wait_for 60 windows_titled 2
press Return
check "then the program ends" wait_for 30 ended
check "it ends with status 1" status_is 1
check "the error stream says the loader could not be loaded, with the system's code" \
  err_has "error while running Zemvo: WebView2Loader.dll could not be loaded from the program's folder: "
check "... (os error 126)" err_has "(os error 126)"
check "no crash" no_crash

checks_done window
