#!/usr/bin/env bash
# Runs the browser and real-program tests (tests/e2e/) one file at a time.
# A file with a failing test is run once more on its own, as the native tests
# are (ctest --repeat until-pass:2): on a loaded machine headless Chromium can
# lose a file:// page's localStorage across a reload, which no code of ours
# can prevent. A file that fails twice fails the run, and so does a first run
# with more than three failing files or a failure no file can be named for.
set -uo pipefail
cd "$(dirname "$0")/.."

tap=$(mktemp)
trap 'rm -f "$tap"' EXIT
node --test --test-concurrency=1 tests/e2e/ | tee "$tap"
status=${PIPESTATUS[0]}
((status == 0)) && exit 0

# Each failing test's TAP entry names its place as  location: 'FILE:LINE:COL'.
mapfile -t failed < <(awk '/^ *not ok /{bad=1; next} /^ *ok /{bad=0} bad && /location: /' "$tap" |
  sed -E "s/.*location: '([^']+\.test\.mjs):[0-9]+:[0-9]+'.*/\1/" | grep '\.test\.mjs$' | sort -u)
if ((${#failed[@]} == 0 || ${#failed[@]} > 3)); then
  echo "e2e: failed (${#failed[@]} files named); no second run"
  exit "$status"
fi
echo "e2e: running again on their own, once: ${failed[*]}"
node --test --test-concurrency=1 "${failed[@]}"
