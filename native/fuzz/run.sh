#!/usr/bin/env bash
# Runs each fuzz target for a while: run.sh BUILD_DIR SECONDS [TARGET...].
# New inputs go to BUILD_DIR/corpus/TARGET, so the kept seeds and regression
# cases in native/fuzz/corpus stay as they are; a finding is written to
# BUILD_DIR/findings/TARGET/ and makes the run fail.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1 seconds=$2
shift 2
targets=("$@")
if ((${#targets[@]} == 0)); then
  for f in "$here"/*.fuzz.cpp; do targets+=("$(basename "$f" .fuzz.cpp)"); done
fi

failed=()
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t" "$build/findings/$t"
  log=$build/findings/$t.log
  # -rss_limit_mb and -timeout catch runaway memory and hangs as findings too.
  if "$build/${t}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$build/findings/$t/" "$build/corpus/$t" "$here/corpus/$t" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    echo "fuzz $t: ${runs:-?} runs, ${rate:-?}/s, no findings"
  else
    echo "fuzz $t: FINDING, see $log and $build/findings/$t/"
    grep -m5 -E 'ERROR|runtime error|broken promise|SUMMARY' "$log"
    failed+=("$t")
  fi
done
((${#failed[@]} == 0)) || { echo "fuzz: findings in ${failed[*]}"; exit 1; }
