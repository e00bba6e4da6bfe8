#!/usr/bin/env bash
# What a scan says of each device of the fake home network (tests/netns),
# with the three extra devices that announce themselves as real ones do:
# an older zemvo-invoke beside this build's, as a Markdown table of kind,
# name and model per address. Not a test.
#
#   bench/recognition-table.sh BEFORE_INVOKE [BUILD_DIR]     (as root)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
before=$(realpath "${1:?usage: recognition-table.sh BEFORE_INVOKE [BUILD_DIR]}")
build=$(cd "${2:-$top/build}" && pwd)
id=rt$$
ZEMVO_NETNS_MORE=1 "$top/tests/netns/up" "$id" "$build/zemvo-slow-echo"
out=$(mktemp -d)
trap '"$top/tests/netns/down" "$id"; rm -rf "$out"' EXIT
host=zemvo-$id-host

ip -n "$host" neigh flush dev eth0
ip netns exec "$host" "$before" scan_network >"$out/before.json"
ip -n "$host" neigh flush dev eth0
ip netns exec "$host" "$build/zemvo-invoke" scan_network >"$out/after.json"

python3 - "$out/before.json" "$out/after.json" <<'PY'
import json, sys
def hosts(path):
    return {h["ip"]: h for h in json.load(open(path))["hosts"]}
before, after = hosts(sys.argv[1]), hosts(sys.argv[2])
def said(h):
    if h is None:
        return "not found"
    return " · ".join([h.get("kind") or "?", h.get("hostname") or "—", h.get("model") or "—"])
print("| address | maker | before: kind · name · model | after: kind · name · model |")
print("|---|---|---|---|")
for ip in sorted(set(before) | set(after), key=lambda a: int(a.rsplit(".", 1)[1])):
    b, a = before.get(ip), after.get(ip)
    maker = (a or b).get("vendor") or "—"
    print(f"| {ip} | {maker} | {said(b)} | {said(a)} |")
PY
