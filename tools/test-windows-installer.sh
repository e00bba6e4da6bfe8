#!/usr/bin/env bash
# The installer under Wine, silently, as a deployment tool would run it:
#   tools/test-windows-installer.sh WIN_BUILD_DIR
# /S installs for this user alone (the program, its loader and the loader's
# licence under %LOCALAPPDATA%\Programs\Zemvo, a Start-menu shortcut, the
# Add/Remove Programs entry); /S uninstall takes all of that away again and
# leaves the user's data folder as it was. Wine's prefix and server are the
# caller's (WINEPREFIX).
set -uo pipefail
win=${1:?usage: test-windows-installer.sh WIN_BUILD_DIR}
. "$(dirname "$0")/wine-checks.sh"
version=$(sed -n 's/^project(zemvo VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../CMakeLists.txt")
setup="$win/zemvo-setup-$version.exe"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\com.velkarn.zemvo'

# This user's folders as Wine shows them on the host.
folder() { "$wine" cmd /c "echo %$1%" 2>/dev/null | tr -d '\r' | xargs -0 -I{} winepath -u '{}' 2>/dev/null | head -1; }
local_app_data=$(folder LOCALAPPDATA | sed 's:/*$::')
app_data=$(folder APPDATA | sed 's:/*$::')
install="$local_app_data/Programs/Zemvo"
shortcut="$app_data/Microsoft/Windows/Start Menu/Programs/Zemvo.lnk"
data="$local_app_data/com.velkarn.zemvo"
check "this user's folders are known" test -n "$local_app_data" -a -n "$app_data"
check "the installer was built ($setup)" test -s "$setup"

# Start from nothing but a map the user already has.
rm -rf "$install" "$shortcut"
"$wine" reg delete "$key" /f >/dev/null 2>&1
mkdir -p "$data/WebView2/Default/Local Storage"
echo "the user's map" >"$data/WebView2/Default/Local Storage/marker"

reg_value() { "$wine" reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | awk -v n="$1" '$1 == n { $1 = ""; $2 = ""; sub(/^ +/, ""); print }'; }
value_is() { [[ $(reg_value "$1") == "$2" ]]; }
value_matches() { [[ $(reg_value "$1") =~ $2 ]]; }
no_key() { ! "$wine" reg query "$key" >/dev/null 2>&1; }
gone() { [[ ! -e $install ]]; }

# Bounded: a silent install takes a second or two.
timeout -k 5 120 "$wine" "$setup" /S
check "/S install ends with status 0" test $? -eq 0
for f in zemvo.exe WebView2Loader.dll WebView2-LICENSE.txt uninstall.exe; do
  check "installed: Programs/Zemvo/$f" test -s "$install/$f"
done
check "the program is the one built" cmp -s "$win/zemvo.exe" "$install/zemvo.exe"
check "the loader is the package's x64 one" cmp -s "$win/WebView2Loader.dll" "$install/WebView2Loader.dll"
check "the Start-menu shortcut is there" test -s "$shortcut"
check "the shortcut starts the installed program" grep -qa 'zemvo.exe' "$shortcut"
check "Add/Remove Programs: the name" value_is DisplayName "Zemvo"
check "Add/Remove Programs: the version" value_is DisplayVersion "$version"
check "Add/Remove Programs: the publisher" value_is Publisher "Velkarn"
check "Add/Remove Programs: the icon" value_matches DisplayIcon 'Programs\\Zemvo\\zemvo\.exe,0$'
check "Add/Remove Programs: the uninstaller" value_matches UninstallString '^"[A-Z]:\\.*\\Programs\\Zemvo\\uninstall\.exe"$'
check "Add/Remove Programs: the silent uninstaller" value_matches QuietUninstallString 'uninstall\.exe" /S$'
check "Add/Remove Programs: the size" value_matches EstimatedSize '^0x[0-9a-f]+$'

# The uninstaller runs from a copy of itself in the temporary folder and
# returns at once; its work is done when the folder has gone.
timeout -k 5 60 "$wine" "$install/uninstall.exe" /S
check "/S uninstall starts" test $? -eq 0
check "the install folder is removed" wait_for 60 gone
check "the shortcut is removed" test ! -e "$shortcut"
check "the Add/Remove Programs entry is removed" wait_for 10 no_key
check "the user's data folder is left, map and all" grep -qx "the user's map" "$data/WebView2/Default/Local Storage/marker"

rm -rf "$data"
checks_done installer
