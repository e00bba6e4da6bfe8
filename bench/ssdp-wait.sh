#!/usr/bin/env bash
# What waiting out the SSDP search's whole second costs a scan on a fast
# network: `scan_network` on the fake home network (tests/netns), this build
# against an older zemvo-invoke (one that stops listening for SSDP answers as
# soon as the rest of the scan is in), alternating rounds, neighbour table
# emptied before each; prints every round and the medians. Not a test.
#
#   bench/ssdp-wait.sh BEFORE_INVOKE [BUILD_DIR] [ROUNDS]     (as root)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
before=$(realpath "${1:?usage: ssdp-wait.sh BEFORE_INVOKE [BUILD_DIR] [ROUNDS]}")
build=$(cd "${2:-$top/build}" && pwd)
rounds=${3:-7}
id=ssdp$$
"$top/tests/netns/up" "$id" "$build/zemvo-slow-echo"
trap '"$top/tests/netns/down" "$id"' EXIT
host=zemvo-$id-host

timed() {
  ip -n "$host" neigh flush dev eth0
  local t0 t1
  t0=$(date +%s.%N)
  ip netns exec "$host" "$1" scan_network >"$2"
  t1=$(date +%s.%N)
  awk -v a="$t0" -v b="$t1" 'BEGIN {print b - a}'
}
median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }
described() { grep -o '"Living Room TV"' "$1" | head -1 | wc -l; }

out=$(mktemp -d)
trap 'rm -rf "$out"; "$top/tests/netns/down" "$id"' EXIT
: >"$out/before" && : >"$out/after"
for ((r = 1; r <= rounds; r++)); do
  b=$(timed "$before" "$out/b.json")
  a=$(timed "$build/zemvo-invoke" "$out/a.json")
  echo "$b" >>"$out/before"
  echo "$a" >>"$out/after"
  printf 'round %d: before %.3f s (tv described: %s), after %.3f s (tv described: %s)\n' \
    "$r" "$b" "$(described "$out/b.json")" "$a" "$(described "$out/a.json")"
done
printf 'median: before %.3f s, after %.3f s\n' "$(median <"$out/before")" "$(median <"$out/after")"
