#!/usr/bin/env bash
# WinHTTP under Wine against HTTPS servers of our own on loopback:
#   tools/test-windows-https.sh WIN_BUILD_DIR
# Wine's root store is the host's certificate bundle, so the test authority is
# put there only inside a private mount namespace: a bundle of its own is
# bound over the host's file for this run's processes alone, and the machine's
# store is never touched. A Wine prefix of its own keeps the test authority
# out of the tests' prefix too (Wine copies the roots into its registry).
# Skips (exit 0, with a message) only where no mount namespace can be made.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
win=$(cd "${1:?usage: test-windows-https.sh WIN_BUILD_DIR}" && pwd)
bundle=/etc/ssl/certs/ca-certificates.crt

if ! unshare -m true 2>/dev/null; then
  echo "test-windows-https: SKIPPED: no mount namespace can be made here (needs root)"
  exit 0
fi

work=$(mktemp -d)
hold=
cleanup() {
  [[ -n $hold ]] && exec {hold}>&-
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

sh "$here/native/tests/support/make_test_certs.sh" "$work/certs"
# Big bodies are made by the server itself.
cat >"$work/routes.json" <<'ROUTES'
{
  "/text": {"body": "café 1.0.17"},
  "/ping": {"status": 201},
  "/alert": {"status": 200, "body": "{\"id\":\"x\"}"},
  "/forbidden": {"status": 403, "body": "forbidden"},
  "/moved": {"status": 301, "location": "/moved-to"},
  "/moved-to": {"status": 200},
  "/gone": {"status": 410},
  "/limit": {"fill": [10485760, "a"]},
  "/over": {"fill": [10485761, "a"]},
  "/over-chunked": {"fill": [10485761, "a"], "chunked": true},
  "/silent": {"hang": true},
  "/stall": {"drip": true, "body": "abc"},
  "/": {"body": "hello"}
}
ROUTES

# The servers live as long as this script holds the fifo they read.
mkfifo "$work/hold"
serve() { # NAME CERT
  node "$here/native/tests/support/vendor_server.mjs" --cert "$work/certs/$2.pem" --key "$work/certs/$2.key" \
    --routes "$work/routes.json" --log "$work/$1.jsonl" <"$work/hold" >"$work/$1.port" &
}
serve trusted server
serve stranger stranger
# Plain http, as a server on the home network may speak to an alert.
node "$here/native/tests/support/vendor_server.mjs" --plain --routes "$work/routes.json" --log "$work/plain.jsonl" \
  <"$work/hold" >"$work/plain.port" &
exec {hold}>"$work/hold"
for _ in $(seq 100); do
  [[ -s $work/trusted.port && -s $work/stranger.port && -s $work/plain.port ]] && break
  sleep 0.1
done
[[ -s $work/trusted.port && -s $work/stranger.port && -s $work/plain.port ]] || { echo "test-windows-https: the servers did not start" >&2; exit 1; }
touch "$work/trusted.jsonl" "$work/stranger.jsonl" "$work/plain.jsonl"

prefix=$win/wine-prefix-https
[[ -d $prefix ]] || cp -a "$win/wine-prefix" "$prefix"
export ZEMVO_TEST_HTTPS="https://127.0.0.1:$(head -1 "$work/trusted.port")"
export ZEMVO_TEST_HTTPS_STRANGER="https://127.0.0.1:$(head -1 "$work/stranger.port")"
# Wine shows the host's root as drive Z:.
export ZEMVO_TEST_HTTPS_LOG="Z:$work/trusted.jsonl" ZEMVO_TEST_HTTPS_STRANGER_LOG="Z:$work/stranger.jsonl"
export ZEMVO_TEST_HTTP_PLAIN_PORT="$(head -1 "$work/plain.port")" ZEMVO_TEST_HTTP_PLAIN_LOG="Z:$work/plain.jsonl"

# Only the test authority in the store, so nothing else can vouch for a certificate.
unshare -m env WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
  bash -c '
    set -eu
    mount --make-rprivate /
    mount --bind "$1/certs/ca.pem" "$2"
    wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
    wineserver -p
    trap "wineserver -k 2>/dev/null || true" EXIT
    timeout -k 10 300 "$wine" "$3/zemvo_tests.exe" --gtest_filter="WindowsHttpsOnLoopback.*"
  ' test-windows-https "$work" "$bundle" "$win" | tee "$work/run.txt"
# With the servers named, a skipped test is a failure of this run.
if grep -q '^\[  SKIPPED \]' "$work/run.txt"; then
  echo "test-windows-https: tests were skipped although the servers ran" >&2
  exit 1
fi
