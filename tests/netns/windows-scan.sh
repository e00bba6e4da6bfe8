#!/usr/bin/env bash
# The Windows build on the fake networks: scan_network, ping_hosts,
# ping_device and list_networks through zemvo-invoke.exe under Wine, inside
# the scanning host's namespace (its wineserver started there too), answer for
# answer beside the Linux build's zemvo-invoke in the same namespace; first on
# the home network, then on the /22 network of up-wide (whose prefix lengths
# the Windows build reads from GetAdaptersAddresses' unicast entries).
#
#   tests/netns/windows-scan.sh WIN_BUILD_DIR LINUX_BUILD_DIR
#
# Skips (exit 0, with a message) only where namespaces cannot be made.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
win=${1:?usage: windows-scan.sh WIN_BUILD_DIR LINUX_BUILD_DIR}
linux=${2:?usage: windows-scan.sh WIN_BUILD_DIR LINUX_BUILD_DIR}
id=w$$ wide=v$$
rc=0
"$here/up" "$id" "$linux/zemvo-slow-echo" || rc=$?
if ((rc == 77)); then
  echo "windows-scan: SKIPPED: network namespaces cannot be made here (needs root)"
  exit 0
fi
((rc == 0)) || exit "$rc"
out=$(mktemp -d)
trap '"$here/down" "$id"; "$here/down" "$wide"; rm -rf "$out"' EXIT

# Wine in a namespace: a prefix of its own (a copy of the tests' one, so no
# server outside can be holding it), and a server started in there, since the
# server's sockets see the namespace it runs in.
prefix=$win/wine-prefix-scan
[[ -d $prefix ]] || cp -a "$win/wine-prefix" "$prefix"

# compare_on HOST_NAMESPACE DIR CALL...: each call (NAME|JSON) by both builds.
compare_on() {
  local host=$1 dir=$2 i=0 call name args
  shift 2
  mkdir -p "$dir"
  for call in "$@"; do
    name=${call%%|*} args=${call#*|}
    ip netns exec "$host" "$linux/zemvo-invoke" "$name" "$args" >"$dir/linux-$i.json" 2>"$dir/linux-$i.err" || true
    i=$((i + 1))
  done
  ip netns exec "$host" env WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
    bash -c '
      set -u
      wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
      wineserver -p
      trap "wineserver -k" EXIT
      i=0
      for call in "$@"; do
        name=${call%%|*} args=${call#*|}
        "$wine" "'"$win"'/zemvo-invoke.exe" "$name" "$args" >"'"$dir"'/windows-$i.json" 2>"'"$dir"'/windows-$i.err" || true
        i=$((i + 1))
      done
    ' windows-scan "$@"
  node "$here/compare-answers.mjs" "$dir" "$#"
}

compare_on "zemvo-$id-host" "$out/home" \
  'scan_network|{}' \
  'ping_hosts|{"ips":["192.0.2.1","192.0.2.37","192.0.2.42","192.0.2.2","192.0.2.99","router.lan","192.0.2.010","192.0.2.23","192.0.2.77"]}' \
  'ping_device|{"ip":"192.0.2.1"}' \
  'ping_device|{"ip":"192.0.2.37"}' \
  'ping_device|{"ip":"192.0.2.77"}' \
  'list_networks|{}'
"$here/down" "$id"

"$here/up-wide" "$wide"
compare_on "zemvo-$wide-host" "$out/wide" \
  'scan_network|{}' \
  'scan_network|{"adapter":"wide0"}' \
  'scan_network|{"adapter":"wlan9"}' \
  'ping_hosts|{"ips":["198.18.5.0","198.18.6.255","198.18.4.0","198.18.7.255","198.18.7.254"]}' \
  'ping_device|{"ip":"198.18.6.255"}' \
  'list_networks|{}'
