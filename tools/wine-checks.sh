# Sourced by the Windows checks that drive Wine from the shell
# (tools/test-windows-window.sh, tools/test-windows-installer.sh): the Wine
# loader, a counted check and a bounded wait.
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)

passed=0 failed=0
check() {  # check WHAT COMMAND...
  local what=$1; shift
  if "$@"; then passed=$((passed + 1)); echo "ok - $what"; else failed=$((failed + 1)); echo "not ok - $what"; fi
}

# Waits up to $1 seconds for a command to succeed.
wait_for() {
  local seconds=$1; shift
  for ((i = 0; i < seconds * 4; i++)); do "$@" && return 0; sleep 0.25; done
  return 1
}

# The closing line, and the status: 0 only when no check failed.
checks_done() {  # checks_done NAME
  echo "$1: $passed passed, $failed failed"
  ((failed == 0))
}
