# SPDX-License-Identifier: MIT
# What the shell tests on a virtual X server share; sourced, not run.
# shellcheck shell=bash

# The virtual screen every such test runs on, as xvfb-run's server arguments.
# shellcheck disable=SC2034 # read by the scripts that source this
XVFB_SERVER_ARGS="-screen 0 1024x768x24 -nolisten tcp"

# require_tools TOOL...: exits 77 (skipped) naming the first tool that is not installed.
require_tools() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "skipped: $tool is not installed"
      exit 77
    fi
  done
}

# start_scratch: makes the test's scratch folder, $work; at exit every program that end_at_exit
# named and that still runs is ended, and the folder is removed. The program under test writes
# its standard error to $work/err, which fail shows.
start_scratch() {
  work=$(mktemp -d)
  scratch_pids=()
  trap end_scratch EXIT
}

# end_at_exit PID: the program PID is ended at exit if it still runs.
end_at_exit() {
  scratch_pids+=("$1")
}

# waited_for PID: the test has waited for PID itself, whose number may now be another program's.
waited_for() {
  local kept=() pid
  for pid in "${scratch_pids[@]}"; do
    if [ "$pid" != "$1" ]; then kept+=("$pid"); fi
  done
  scratch_pids=("${kept[@]}")
}

end_scratch() {
  local pid
  for pid in "${scratch_pids[@]}"; do
    if kill -0 "$pid" 2>/dev/null; then kill "$pid"; fi
  done
  rm -rf "$work"
}

# poll SECONDS COMMAND...: runs the command every 0.1 s until it succeeds; fails after SECONDS.
poll() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# fail MESSAGE...: ends the test with MESSAGE and what the program under test wrote to standard
# error.
fail() {
  echo "FAIL: $*" >&2
  echo "--- standard error of the program under test:" >&2
  cat "$work/err" >&2 || true
  exit 1
}
