#!/usr/bin/env bash
# tavrel.exe keeps its document under Wine on a virtual X server, each case with a kept folder of
# its own (%LOCALAPPDATA% set by keep_probe.exe, inside the prefix): the text typed right before
# Esc is back at the next start; the text typed before a pause is on the disk and back after the
# process is killed; the session's end (WM_QUERYENDSESSION, WM_ENDSESSION) writes the text
# before the window answers; two windows keep two documents; a folder that cannot be made is
# said in the title while the window goes on; the fatal path keeps the text before its report;
# --no-keep writes nothing.
# Usage: keep_test.sh <wine-prefix> <tavrel.exe> <driver.exe> <keep_probe.exe>
# The prefix is this test's own. Needs xvfb-run, xauth, xdotool and xclip; exits 77 (skipped)
# without them.
set -euo pipefail
here=$(dirname "$(readlink -f "$0")")
root=$(readlink -f "$here/../../../..")
# shellcheck source=support/x_server.sh
. "$root/support/x_server.sh"

if [ "${1:-}" != --inside ]; then
  require_tools xvfb-run xauth xdotool xclip
  "$root/scripts/wine-prefix" "$1"
  status=0
  timeout -k 30 540 xvfb-run -a -s "$XVFB_SERVER_ARGS" "$0" --inside "$@" || status=$?
  "$root/scripts/wine-prefix" --stop "$1"
  exit "$status"
fi
shift
prefix=$(realpath -m "$1") tavrel=$2 driver=$3 probe=$4

export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d" LC_ALL=C.UTF-8

"$root/scripts/wine-prefix" --serve "$prefix"
work=$(mktemp -d)
keep_wine_notices
# The kept folders of this run, inside the prefix: C:\keep-test\<case> is $folders/<case>.
folders=$prefix/drive_c/keep-test
rm -rf "$folders"
pids=()
cleanup() {
  for p in "${pids[@]}"; do
    if kill -0 "$p" 2>/dev/null; then kill "$p"; fi
  done
  "$root/scripts/wine-prefix" --stop "$prefix"
  pass_wine_notices
  rm -rf "$work" "$folders"
}
trap cleanup EXIT
trap 'echo "FAIL: stopped by the time limit at line $LINENO" >&2; exit 1' TERM
fail() {
  echo "FAIL: $*" >&2
  if [ -s "$TAVREL_WINE_NOTICES" ]; then cat "$TAVREL_WINE_NOTICES" >&2; fi
  exit 1
}
set -E
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND ended with status $?" >&2' ERR

# The places of the controls in the window, from the form as the driver gives them.
declare -A place
wine 60 "$driver" places >"$work/places" 2>/dev/null || fail "the driver gave no places"
while read -r name left top width height; do
  [ -n "$height" ] && place[$name]="$left $top $width $height"
done < <(tr -d '\r\000' <"$work/places")
for name in input copy; do [ -n "${place[$name]:-}" ] || fail "no place for $name"; done

# start CASE [ARGUMENT ...]: starts tavrel.exe keeping in the case's folder; its wine-run in $pid,
# its window in $wid (the visible window named Tavrel that was not there before).
pid='' wid=''
start() {
  local case=$1 before found deadline tries=0
  shift
  mkdir -p "$folders/$case"
  before=$(timeout 10 xdotool search --onlyvisible --name '^Tavrel' 2>/dev/null || true)
  wine 120 "$probe" run "C:\\keep-test\\$case" "$tavrel" "$@" >"$work/out" 2>&1 &
  pid=$!
  pids+=("$pid")
  deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    # Wine's desktop process could not reach the display (seen once beside heavy load): the
    # window was never made, and the program is started again, once.
    if ! kill -0 "$pid" 2>/dev/null && cat "$work/out" "$TAVREL_WINE_NOTICES" 2>/dev/null |
      grep -q 'nodrv_CreateWindow' && [ $((tries += 1)) = 1 ]; then
      echo "$case: Wine could not make the window, starting it again" |
        tee -a "$TAVREL_WINE_NOTICES"
      wine 120 "$probe" run "C:\\keep-test\\$case" "$tavrel" "$@" >"$work/out" 2>&1 &
      pid=$!
      pids+=("$pid")
    fi
    found=$(timeout 10 xdotool search --onlyvisible --name '^Tavrel' 2>/dev/null || true)
    for w in $found; do
      if ! grep -qx "$w" <<<"$before"; then
        wid=$w
        return 0
      fi
    done
    sleep 0.1
  done
  fail "$case: the window did not appear"
}
# Waits for the window's program to end; fails unless it ended with 0.
ended() {
  local status=0
  wait "$pid" || status=$?
  [ "$status" = 0 ] || fail "$1: the window ended with status $status"
}
click() {
  local left top width height
  read -r left top width height <<<"${place[$1]}"
  xdotool mousemove --window "$wid" $((left + width / 2)) $((top + height / 2)) click 1
}
# kept CASE [N]: the text of the case's document N (1), "(none)" when there is none.
kept() {
  local file=$folders/$1/Tavrel/document-${2:-1}.txt
  if [ -f "$file" ]; then cat "$file"; else printf '(none)'; fi
}
kept_is() { [ "$(kept "$1" "${3:-1}")" = "$2" ]; }
# results_are CASE RESULTS: the copy button gives RESULTS: the window shows the kept text, run.
results_are() {
  printf 'none' | xclip -selection clipboard -i
  click copy
  poll 20 clipboard_is "$2" ||
    fail "$1: the results are $(clipboard_shown), not the kept text's"
}

# Esc right after a key: nothing is lost, and the next start shows the text, run again.
start esc
click input
# xdotool's type takes every argument after it as text: one call a step.
xdotool type --delay 40 '12+30'
xdotool key Return
xdotool type --delay 40 '7*6'
xdotool key Escape
ended esc
kept_is esc $'12+30\n7*6' || fail "esc: kept $(kept esc | od -c | head -n 3)"
start esc
results_are esc $'12+30=42\n7*6=42\n'
xdotool key Escape
ended esc

# A pause, then the process killed: the text is on the disk within the pause and back after it.
start kill
click input
xdotool type --delay 40 'kill 5*5'
typed=$EPOCHREALTIME
poll 20 kept_is kill 'kill 5*5' || fail "kill: after a pause the document holds $(kept kill)"
echo "kill: the text was on the disk $(awk "BEGIN { printf \"%.2f\", $EPOCHREALTIME - $typed }") s after the last key"
wine 60 taskkill /F /IM tavrel.exe >/dev/null 2>&1 || fail "kill: taskkill failed"
wait "$pid" || true
start kill
results_are kill $'5*5=25\n'
xdotool key Escape
ended kill

# The session ends: the text typed a moment before is written before the window answers.
start session
wine 60 "$probe" end-session 'end 2+2' "Z:$folders/session/Tavrel/document-1.txt" \
  >"$work/session" 2>&1 || fail "session: $(cat "$work/session")"
tr -d '\r' <"$work/session" >"$work/session.txt"
grep -qx 'after: end 2+2' "$work/session.txt" || fail "session: $(cat "$work/session.txt")"
grep -qx 'query: 1' "$work/session.txt" || fail "session: $(cat "$work/session.txt")"
if grep -qx 'before: end 2+2' "$work/session.txt"; then
  echo "session: the text was kept before the session ended (a slow machine); not a proof"
fi
xdotool key Escape
ended session

# Two windows: the second takes a document of its own, starting empty, while the first runs.
start two
first_pid=$pid first_wid=$wid
click input
xdotool type --delay 40 'one 1+1'
poll 20 kept_is two 'one 1+1' || fail "two: the first window kept $(kept two)"
start two
click input
xdotool type --delay 40 'two 2+2'
xdotool key Escape
ended two
kept_is two 'two 2+2' 2 || fail "two: the second window kept $(kept two 2), the first $(kept two)"
pid=$first_pid wid=$first_wid
click input
xdotool key Escape
ended two
kept_is two 'one 1+1' || fail "two: the first window's document holds $(kept two)"

# A fatal error right after typing: the text is kept before the report's box.
mkdir -p "$folders/fatal"
status=0
wine 60 "$probe" run 'C:\keep-test\fatal' "$driver" keep-fatal >"$work/fatal" 2>&1 || status=$?
[ "$status" = 255 ] || fail "fatal: the driver ended with $status: $(cat "$work/fatal")"
kept_is fatal 'fatal 6*7' || fail "fatal: kept $(kept fatal)"

# A file where the folder should be: the window goes on, and its title says that the text is not
# being kept (a screen reader reads the title); closing still ends it at once.
mkdir -p "$folders/blocked"
printf 'not a folder' >"$folders/blocked/Tavrel"
start blocked
click input
xdotool type --delay 40 '8*8'
title_says_unkept() {
  timeout 10 xdotool search --onlyvisible --name '^Tavrel - .*未能保存' >/dev/null 2>&1
}
poll 20 title_says_unkept ||
  fail "blocked: the title is $(xdotool getwindowname "$wid" 2>&1), not a notice"
results_are blocked $'8*8=64\n'
xdotool key Escape
ended blocked
[ "$(cat "$folders/blocked/Tavrel")" = 'not a folder' ] || fail "blocked: the file was changed"

# --no-keep: nothing is read or written.
start nothing --no-keep
click input
xdotool type --delay 40 'nothing 3+3'
xdotool key Escape
ended nothing
[ ! -e "$folders/nothing/Tavrel" ] || fail "--no-keep wrote $(ls -R "$folders/nothing")"

echo "ok"
