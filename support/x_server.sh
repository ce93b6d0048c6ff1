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

# find_window NAME [SECONDS]: sets wid to a visible window whose name matches the pattern NAME,
# waiting up to SECONDS (30). Each look is a search of its own, and only a window's number is an
# answer: a search that meets a window while its program destroys it ends with an X error
# (BadWindow), and one that hangs is stopped after 10 s. Fails with the last search's message.
# Needs the scratch folder $work.
find_window() {
  wid=
  poll "${2:-30}" window_named "$1" && return 0
  echo "no window $1: $(cat "$work/search.err")" >&2
  return 1
}
window_named() {
  local found
  found=$(timeout 10 xdotool search --onlyvisible --name "$1" 2>"$work/search.err") || return 1
  found=${found%%$'\n'*}
  [[ $found =~ ^[0-9]+$ ]] || return 1
  wid=$found
}

# read_clipboard: reads the clipboard as UTF8_STRING into $clip, final line ends and all; fails,
# with xclip's message in $clip_error, when xclip got no answer (no owner yet, or the owner did
# not convert), so that no failure reads as an empty text. Needs the scratch folder $work.
clip="" clip_error=""
read_clipboard() {
  # xclip waits for the owner's answer as long as it takes: a busy owner is no answer yet.
  if timeout 10 xclip -selection clipboard -o -t UTF8_STRING >"$work/clip" 2>"$work/clip.err"; then
    clip=$(cat "$work/clip"; printf x)
    clip=${clip%x} clip_error=""
  else
    clip="" clip_error="xclip: $(cat "$work/clip.err")"
    return 1
  fi
}
# clipboard_is TEXT: the clipboard was read and holds TEXT.
clipboard_is() { read_clipboard && [ "$clip" = "$1" ]; }
# clipboard_shown: what the clipboard holds, quoted, or why it could not be read.
clipboard_shown() {
  if read_clipboard; then printf '%q' "$clip"; else printf 'unread (%s)' "$clip_error"; fi
}
# await_clipboard TEXT: waits up to 15 s for the clipboard to hold TEXT; fails showing what it
# held.
await_clipboard() {
  poll 15 clipboard_is "$1" && return 0
  printf 'expected: %q\nclipboard: %s\n' "$1" "$(clipboard_shown)" >&2
  return 1
}

# wine SECONDS PROGRAM [ARGUMENT ...]: for the tests of the Windows window, runs PROGRAM in the
# test's prefix ($prefix, scripts under $root) through wine-run, which tries again a start that
# Wine failed and notes it in $TAVREL_WINE_NOTICES; SECONDS is its time limit.
# shellcheck disable=SC2154 # $root and $prefix are the sourcing test's
wine() { TAVREL_WINE_TIMEOUT=$1 "$root/scripts/wine-run" "$prefix" "${@:2}"; }

# keep_wine_notices: what scripts/wine-run notes of the test's programs (each start that Wine
# failed and that was tried again) goes to a list of the test's own, $work/notices, which the test
# shows when it fails; pass_wine_notices, at the end, adds it to the caller's list (make
# windows-test and scripts/windows-soak count the retried starts there).
keep_wine_notices() {
  caller_wine_notices=${TAVREL_WINE_NOTICES:-}
  export TAVREL_WINE_NOTICES=$work/notices
}
pass_wine_notices() {
  if [ -n "${caller_wine_notices:-}" ] && [ -s "$work/notices" ]; then
    cat "$work/notices" >>"$caller_wine_notices"
  fi
}

# control_centre NAME: prints the place of the middle of the form's control NAME in the window's
# client area, from the lines "name left top width height" that the program $places prints.
# shellcheck disable=SC2154 # $places is the sourcing test's
control_centre() {
  local key left top width height
  while read -r key left top width height; do
    if [ "$key" = "$1" ]; then
      echo "$((left + width / 2)) $((top + height / 2))"
      return
    fi
  done < <("$places")
  fail "the form has no control $1"
}

# fail MESSAGE...: ends the test with MESSAGE and what the program under test wrote to standard
# error.
fail() {
  echo "FAIL: $*" >&2
  echo "--- standard error of the program under test:" >&2
  cat "$work/err" >&2 || true
  exit 1
}
