#!/usr/bin/env bash
# The Windows build on the fake home network: scan_network, ping_hosts and
# ping_device through zemvo-invoke.exe under Wine, inside the scanning host's
# namespace (its wineserver started there too), answer for answer beside the
# Linux build's zemvo-invoke in the same namespace.
#
#   tests/netns/windows-scan.sh WIN_BUILD_DIR LINUX_BUILD_DIR
#
# Skips (exit 0, with a message) only where namespaces cannot be made.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
win=${1:?usage: windows-scan.sh WIN_BUILD_DIR LINUX_BUILD_DIR}
linux=${2:?usage: windows-scan.sh WIN_BUILD_DIR LINUX_BUILD_DIR}
id=w$$
rc=0
"$here/up" "$id" "$linux/zemvo-slow-echo" || rc=$?
if ((rc == 77)); then
  echo "windows-scan: SKIPPED: network namespaces cannot be made here (needs root)"
  exit 0
fi
((rc == 0)) || exit "$rc"
out=$(mktemp -d)
trap '"$here/down" "$id"; rm -rf "$out"' EXIT

host="zemvo-$id-host"
calls=(
  'scan_network|{}'
  'ping_hosts|{"ips":["192.0.2.1","192.0.2.37","192.0.2.42","192.0.2.2","192.0.2.99","router.lan","192.0.2.010","192.0.2.23","192.0.2.77"]}'
  'ping_device|{"ip":"192.0.2.1"}'
  'ping_device|{"ip":"192.0.2.37"}'
  'ping_device|{"ip":"192.0.2.77"}'
)

i=0
for call in "${calls[@]}"; do
  name=${call%%|*} args=${call#*|}
  ip netns exec "$host" "$linux/zemvo-invoke" "$name" "$args" >"$out/linux-$i.json" 2>"$out/linux-$i.err" || true
  i=$((i + 1))
done

# Wine in the namespace: a prefix of its own (a copy of the tests' one, so
# no server outside can be holding it), and a server started in there, since
# the server's sockets see the namespace it runs in.
prefix=$win/wine-prefix-scan
[[ -d $prefix ]] || cp -a "$win/wine-prefix" "$prefix"
ip netns exec "$host" env WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
  bash -c '
    set -u
    wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
    wineserver -p
    trap "wineserver -k" EXIT
    i=0
    for call in "$@"; do
      name=${call%%|*} args=${call#*|}
      "$wine" "'"$win"'/zemvo-invoke.exe" "$name" "$args" >"'"$out"'/windows-$i.json" 2>"'"$out"'/windows-$i.err" || true
      i=$((i + 1))
    done
  ' windows-scan "${calls[@]}"

node "$here/compare-answers.mjs" "$out" "${#calls[@]}"
