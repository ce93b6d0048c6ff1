#!/usr/bin/env bash
# What tavrel.exe says to a screen reader under Wine on a virtual X server: live_region_listener
# hooks the live region's events out of process as a screen reader does, and hears the caret
# line's result once typing pauses (nothing between the keys), a new line's, and the first
# line's again when the caret goes back to it.
# Usage: speech_test.sh <wine-prefix> <tavrel.exe> <driver.exe> <live_region_listener.exe>
# The prefix is this test's own. Needs xvfb-run, xauth and xdotool; exits 77 (skipped) without
# them.
set -euo pipefail
here=$(dirname "$(readlink -f "$0")")
root=$(readlink -f "$here/../../../..")
# shellcheck source=support/x_server.sh
. "$root/support/x_server.sh"

if [ "${1:-}" != --inside ]; then
  require_tools xvfb-run xauth xdotool
  "$root/scripts/wine-prefix" "$1"
  status=0
  timeout -k 10 300 xvfb-run -a -s "$XVFB_SERVER_ARGS" "$0" --inside "$@" || status=$?
  "$root/scripts/wine-prefix" --stop "$1"
  exit "$status"
fi
shift
prefix=$(realpath -m "$1") tavrel=$2 driver=$3 listener=$4

export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d" LC_ALL=C.UTF-8

"$root/scripts/wine-prefix" --serve "$prefix"
work=$(mktemp -d)
keep_wine_notices
pid='' listener_pid=''
cleanup() {
  for p in $pid $listener_pid; do
    if kill -0 "$p" 2>/dev/null; then kill "$p"; fi
  done
  "$root/scripts/wine-prefix" --stop "$prefix"
  pass_wine_notices
  rm -rf "$work"
}
trap cleanup EXIT
trap 'echo "FAIL: stopped by the time limit at line $LINENO" >&2; exit 1' TERM
fail() {
  echo "FAIL: $*" >&2
  if [ -s "$TAVREL_WINE_NOTICES" ]; then cat "$TAVREL_WINE_NOTICES" >&2; fi
  echo "--- heard:" >&2
  cat "$work/heard" >&2 || true
  exit 1
}

# What the listener heard of the window, one text a line.
heard() { tr -d '\r' <"$work/heard" | sed '/^listening$/d'; }
heard_count_is() { [ "$(heard | wc -l)" -ge "$1" ]; }
listening() { grep -q '^listening' "$work/heard"; }
# expect_heard TEXT...: after a quiet spell in which more would have come, exactly these.
expect_heard() {
  local expected
  expected=$(printf '%s\n' "$@")
  poll 30 heard_count_is "$#" || fail "heard $(heard | wc -l) texts, waited for $#"
  sleep 2 # a quiet spell: anything more the window would say comes within it
  [ "$(heard)" = "$expected" ] || fail "heard $(heard | tr '\n' '|'), not $(tr '\n' '|' <<<"$expected")"
}

wine 60 "$driver" places >"$work/places" 2>"$work/places.err" ||
  fail "the driver gave no places: $(cat "$work/places.err")"
read -r _ left top width height < <(tr -d '\r\000' <"$work/places" | grep '^input ')
[ -n "${height:-}" ] || fail "no place for the input box"

wine 240 "$listener" 200 >"$work/heard" 2>"$work/listener.err" &
listener_pid=$!
poll 60 listening || fail "the listener did not start: $(cat "$work/listener.err")"

# The window keeps its document in the prefix: this start begins empty.
rm -rf "$prefix"/drive_c/users/*/AppData/Local/Tavrel
wine 200 "$tavrel" >"$work/out" 2>&1 &
pid=$!
find_window '^Tavrel$' || fail "the window did not appear"
xdotool mousemove --window "$wid" $((left + width / 2)) $((top + height / 2)) click 1

# Action: typing at a steady pace. Expected: the line's result once, after the keys.
xdotool type --delay 40 '3 apples + 4'
expect_heard '3+4=7'
# Action: a new line with its formula, then the caret back up. Expected: each line's result.
xdotool key Return
xdotool type --delay 40 '1+1'
expect_heard '3+4=7' '1+1=2'
xdotool key Up
expect_heard '3+4=7' '1+1=2' '3+4=7'

xdotool key Escape
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "exit code $status after Esc, not 0"
echo ok
