#!/usr/bin/env bash
# Scan time on the fake home network (tests/netns): `scan_network` through the
# real dispatcher against the bare sweep it wraps, the same ping over .1 to
# .254 run 48 at a time by xargs, and the whole Auto trace in the real program
# (bench/trace-app.sh). Alternating rounds, neighbour table emptied before
# each; prints every round, the medians and the scan's ratio. Not a test.
#
#   bench/scan.sh [BUILD_DIR] [ROUNDS]      (as root; BUILD_DIR defaults to build)
#
# Probe yardsticks, in the same rounds: `ping_hosts` over the whole /24, and
# fping and nmap (Debian packages, installed here when missing, run only inside
# the scanning namespace). ZEMVO_BENCH_BEFORE=PATH adds an older zemvo-invoke's
# scan_network (today's before a change, say); ZEMVO_BENCH_PATHS (default
# "datagram raw console") lists the echo paths whose scan_network and
# ping_hosts are timed, each with ping_group_range set to match. Each path's
# ping_hosts (Check all over the /24, most of it absent) is set against
# fping -r 0 at the end, whose time it should stay within 1.25 times.
# ZEMVO_BENCH_PROBES_ONLY=1 times only the yardsticks (no scan rounds, no
# real program).
#
# The wide network (tests/netns/up-wide: a /22 with 39 devices over its four
# /24s) follows: `scan_network` there against `nmap -sn -n` over the same /22
# (within 1.25 times, the aim) and against `scan_network` on the /24 home
# network (within 4 times), in alternating rounds. ZEMVO_BENCH_WIDE_ONLY=1
# runs only that part; ZEMVO_BENCH_WIDE=0 leaves it out.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
rounds=${2:-7}
id=bench$$
source "$top/tests/netns/layout.sh"

# ---- probe yardsticks: set-up
missing=()
for tool in fping nmap; do command -v "$tool" >/dev/null || missing+=("$tool"); done
if ((${#missing[@]})); then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi
paths=${ZEMVO_BENCH_PATHS:-datagram raw console}
source "$top/tests/netns/wide.sh"

# ---- the wide network: the /22 scan against nmap and against the /24 scan
wide_bench() {
  local wid=wide$$ whost t s w n i
  "$top/tests/netns/up-wide" "$wid"
  whost=zemvo-$wid-host
  local scans22=() nmaps=() scans24=()
  for ((i = 1; i <= rounds; i++)); do
    ip netns exec "$host" sysctl -qw net.ipv4.ping_group_range="0 2147483647"
    ip -n "$whost" neigh flush dev eth0
    t=$(now); ip netns exec "$whost" "$build/zemvo-invoke" scan_network >/dev/null; w=$(awk -v a="$t" -v b="$(now)" 'BEGIN {print b - a}')
    ip -n "$whost" neigh flush dev eth0
    t=$(now); ip netns exec "$whost" nmap -sn -n -oG - "$WIDE_NET.4.0/$WIDE_PREFIX" >/dev/null; n=$(awk -v a="$t" -v b="$(now)" 'BEGIN {print b - a}')
    s=$(timed scan)
    scans22+=("$w") nmaps+=("$n") scans24+=("$s")
    printf 'wide round %d: scan_network /22 %.3f s, nmap -sn -n /22 %.3f s, scan_network /24 %.3f s\n' "$i" "$w" "$n" "$s"
  done
  "$top/tests/netns/down" "$wid"
  local m22 mn m24
  m22=$(printf '%s\n' "${scans22[@]}" | median)
  mn=$(printf '%s\n' "${nmaps[@]}" | median)
  m24=$(printf '%s\n' "${scans24[@]}" | median)
  awk -v a="$m22" -v n="$mn" -v b="$m24" 'BEGIN {
    printf "medians: scan_network /22 %.3f s, nmap -sn -n /22 %.3f s, scan_network /24 %.3f s\n", a, n, b
    printf "  /22 scan against nmap: %.2f x (aim 1.25 x: %s)\n", a / n, (a <= 1.25 * n) ? "within" : "OVER"
    printf "  /22 scan against the /24 scan: %.2f x (aim 4 x: %s)\n", a / b, (a <= 4 * b) ? "within" : "OVER"
  }'
}
before=${ZEMVO_BENCH_BEFORE:-}

"$top/tests/netns/up" "$id" "$build/zemvo-slow-echo"
trap '"$top/tests/netns/down" "$id"' EXIT
host=zemvo-$id-host
probes_only=${ZEMVO_BENCH_PROBES_ONLY:-}
source "$top/bench/trace-app.sh"
[[ -n $probes_only || ${ZEMVO_BENCH_WIDE_ONLY:-} == 1 ]] || trace_begin "$build" "$id"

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

# ---- probe yardsticks: contenders (name and command), all run in every round
all_ips=$(seq 1 254 | awk -v n="$NET" 'BEGIN {printf "{\"ips\":["} {printf "%s\"%s.%d\"", (NR > 1 ? "," : ""), n, $1} END {printf "]}"}')
# Datagram sockets open only for the datagram path, as a machine that allows them.
ping_sockets() {
  local range="1 0"
  [[ $1 == datagram || $1 == open ]] && range="0 2147483647"
  ip netns exec "$host" sysctl -qw net.ipv4.ping_group_range="$range"
}
on_path() {  # PATH COMMAND...: one call with only that echo path allowed
  local path=$1; shift
  ip netns exec "$host" env ZEMVO_INVOKE_ECHO_PATHS="$path" "$build/zemvo-invoke" "$@" 2>/dev/null
}
names=() cmds=() preps=()
for p in $paths; do
  names+=("scan_network/$p" "ping_hosts/$p")
  cmds+=("on_path $p scan_network" "on_path $p ping_hosts '$all_ips'")
  preps+=("ping_sockets $p" "ping_sockets $p")
done
if [[ -n $before ]]; then
  names+=("scan_network/before") cmds+=("ip netns exec $host $before scan_network") preps+=("ping_sockets open")
fi
# fping retries a silent address three times by default; with -r 0 it sends one
# echo per address, as the probes do.
names+=("fping -i 1 -t 500" "fping -r 0 -i 1 -t 500" "nmap -sn -n" "nmap -sn")
preps+=("ping_sockets open" "ping_sockets open" "ping_sockets open" "ping_sockets open")
cmds+=("ip netns exec $host fping -q -a -i 1 -t 500 -g $NET.1 $NET.254"
       "ip netns exec $host fping -q -a -r 0 -i 1 -t 500 -g $NET.1 $NET.254"
       "ip netns exec $host nmap -sn -n -oG - $NET.1-254"
       "ip netns exec $host nmap -sn -oG - $NET.1-254")
declare -A times=()
yardsticks() {
  local i t
  for i in "${!names[@]}"; do
    eval "${preps[$i]}"
    t=$(timed eval "${cmds[$i]} 2>/dev/null || true")
    times[$i]+="$t "
    printf '    %-22s %.3f s\n' "${names[$i]}" "$t"
  done
}
# Check all against fping sending one echo per address: ping_hosts over the
# /24 (most of it absent) should take at most 1.25 times as long.
report_check_all() {
  local i m f= bound=1.25
  for i in "${!names[@]}"; do
    [[ ${names[$i]} == "fping -r 0 -i 1 -t 500" ]] && f=$(printf '%s\n' ${times[$i]} | median)
  done
  [[ -n $f ]] || return 0
  echo "Check all (ping_hosts over the /24) against fping -r 0 -i 1 -t 500 (median $f s), bound ${bound}x:"
  for i in "${!names[@]}"; do
    [[ ${names[$i]} == ping_hosts/* ]] || continue
    m=$(printf '%s\n' ${times[$i]} | median)
    awk -v n="${names[$i]}" -v m="$m" -v f="$f" -v b="$bound" \
      'BEGIN {printf "  %-22s %.3f s  %.2f x fping  %s\n", n, m, m / f, (m <= b * f) ? "within" : "OVER"}'
  done
}
report_yardsticks() {
  local i m base=
  echo "medians over $rounds rounds (load average now: $(cut -d' ' -f1-3 /proc/loadavg)):"
  for i in "${!names[@]}"; do
    m=$(printf '%s\n' ${times[$i]} | median)
    [[ -z $base ]] && base=$m
    awk -v n="${names[$i]}" -v m="$m" -v b="$base" 'BEGIN {printf "  %-22s %.3f s  %.2f x %s\n", n, m, m / b, "the first"}'
  done
}

if [[ ${ZEMVO_BENCH_WIDE_ONLY:-} == 1 ]]; then
  wide_bench
  exit 0
fi

scans=() sweeps=() traces=()
for ((i = 1; i <= rounds; i++)); do
  if [[ -n $probes_only ]]; then
    echo "round $i:"
    yardsticks
    continue
  fi
  ping_sockets open
  s=$(timed scan)
  w=$(timed sweep)
  trace_round && a=$trace_secs
  scans+=("$s") sweeps+=("$w") traces+=("$a")
  printf 'round %d: scan_network %.3f s, bare sweep %.3f s, Auto trace %.3f s\n' "$i" "$s" "$w" "$a"
  yardsticks
done
if [[ -n $probes_only ]]; then
  report_yardsticks
  report_check_all
  exit 0
fi
trace_end
ms=$(printf '%s\n' "${scans[@]}" | median)
mw=$(printf '%s\n' "${sweeps[@]}" | median)
awk -v s="$ms" -v w="$mw" 'BEGIN {printf "median scan_network %.3f s, median bare sweep %.3f s, ratio %.3f\n", s, w, s / w}'
printf '%s\n' "${traces[@]}" | median | awk '{printf "median Auto trace (press to toast, real program) %.3f s\n", $1}'
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
report_yardsticks
report_check_all
[[ ${ZEMVO_BENCH_WIDE:-1} == 0 ]] || wide_bench
