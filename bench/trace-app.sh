# The whole Auto trace in the real program, for scan.sh (sourced, not run):
# bench/trace-app.mjs keeps the program open in the scanning host's namespace
# and times one trace per line it is sent. Needs the automation build and
# WebKitWebDriver; makes a virtual display when there is none.
#   trace_begin BUILD_DIR NETWORK_ID; trace_round (sets trace_secs); trace_end
trace_begin() {
  local cmd=(node "$top/bench/trace-app.mjs" "$1" "$2")
  if [[ -z ${DISPLAY:-} ]]; then cmd=(xvfb-run -a -s '-screen 0 1600x1000x24' "${cmd[@]}"); fi
  coproc TRACE { "${cmd[@]}" 2>/dev/null; }
  trace_in=${TRACE[1]} trace_out=${TRACE[0]} trace_pid=$TRACE_PID
}
trace_round() {
  ip -n "$host" neigh flush dev eth0
  echo go >&"$trace_in"
  read -r trace_secs <&"$trace_out" || { echo "bench/trace-app.mjs stopped" >&2; exit 1; }
}
trace_end() {
  eval "exec $trace_in>&-"
  wait "$trace_pid" 2>/dev/null || true
}
