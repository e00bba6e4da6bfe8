#!/usr/bin/env bash
# Scan time on the fake home network (tests/netns): `scan_network` through the
# real dispatcher against the bare sweep it wraps, the same ping over .1 to
# .254 run 48 at a time by xargs, and the whole Auto trace in the real program
# (bench/trace-app.sh). Alternating rounds, neighbour table emptied before
# each; prints every round, the medians and the scan's ratio. Not a test.
#
#   bench/scan.sh [BUILD_DIR] [ROUNDS]      (as root; BUILD_DIR defaults to build)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
rounds=${2:-7}
id=bench$$
source "$top/tests/netns/layout.sh"

"$top/tests/netns/up" "$id" "$build/zemvo-slow-echo"
trap '"$top/tests/netns/down" "$id"' EXIT
host=zemvo-$id-host
source "$top/bench/trace-app.sh"
trace_begin "$build" "$id"

now() { date +%s.%N; }
timed() {
  ip -n "$host" neigh flush dev eth0
  local t0 t1
  t0=$(now)
  "$@" >/dev/null
  t1=$(now)
  awk -v a="$t0" -v b="$t1" 'BEGIN {print b - a}'
}
scan() { ip netns exec "$host" "$build/zemvo-invoke" scan_network; }
sweep() {
  seq 1 254 | LC_ALL=C ip netns exec "$host" xargs -P 48 -I{} ping -n -c 1 -W 0.5 "$NET.{}" || true
}
median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }

scans=() sweeps=() traces=()
for ((i = 1; i <= rounds; i++)); do
  s=$(timed scan)
  w=$(timed sweep)
  trace_round && a=$trace_secs
  scans+=("$s") sweeps+=("$w") traces+=("$a")
  printf 'round %d: scan_network %.3f s, bare sweep %.3f s, Auto trace %.3f s\n' "$i" "$s" "$w" "$a"
done
trace_end
ms=$(printf '%s\n' "${scans[@]}" | median)
mw=$(printf '%s\n' "${sweeps[@]}" | median)
awk -v s="$ms" -v w="$mw" 'BEGIN {printf "median scan_network %.3f s, median bare sweep %.3f s, ratio %.3f\n", s, w, s / w}'
printf '%s\n' "${traces[@]}" | median | awk '{printf "median Auto trace (press to toast, real program) %.3f s\n", $1}'
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
