#!/usr/bin/env bash
# The window keeps its document however it ends, on a real (virtual) X server, as a user meets
# it: Esc 10 ms after a key, SIGTERM, SIGINT and SIGHUP right after one, the close button,
# SIGKILL after a pause and while typing goes on, two windows at once, an emptied box, a state
# folder that cannot be made, damaged kept files, and --no-keep. Each part keeps in a state
# folder of its own.
# Usage: keep_test.sh <tavrel_startup_driver> <tavrel_form_places> <tavrel_close_window>
# Needs xvfb-run and xauth (xvfb, xauth), xdotool, xclip and xprop (x11-utils); exits 77
# (skipped) without them.
set -euo pipefail
here=$(dirname "$(readlink -f "$0")")
# shellcheck source=support/x_server.sh
. "$here/../../../support/x_server.sh"
# shellcheck source=tests/app/qt/keep_window.sh
. "$here/keep_window.sh"

if [ "${1:-}" != --inside ]; then
  require_tools xvfb-run xauth xdotool xclip xprop
  exec xvfb-run -a -s "$XVFB_SERVER_ARGS" "$0" --inside "$@"
fi
shift
tavrel=$1 places=$2 close_window=$3

start_scratch
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export LC_ALL=C.UTF-8 XDG_RUNTIME_DIR=$work

# fresh_state: a state folder of the part's own; sets folder, the folder the window keeps in.
fresh_state() {
  XDG_STATE_HOME=$(mktemp -d -p "$work" state.XXXXXX)
  export XDG_STATE_HOME
  folder=$XDG_STATE_HOME/tavrel
}

# expect_input TEXT: the restarted window's input box holds TEXT with its caret where "#" is.
expect_input() {
  focus_window
  input_with_marker
  [ "$clipboard" = "$1" ] ||
    fail "$part: the input box holds $(printf %q "$clipboard"), not $(printf %q "$1")"
}

# close_by HOW: ends the window as HOW says, right after the last key.
close_by() {
  case $1 in
    escape) xdotool sleep 0.01 key Escape ;;
    close_button) "$close_window" "$wid" ;;
    TERM | HUP | INT) kill -"$1" "$pid" ;;
  esac
}

# Every clean end keeps what was typed right before it: the text, the caret and the decimal
# places (whose result shows them).
for how in escape close_button TERM INT HUP; do
  part="clean end by $how"
  fresh_state
  start_window
  focus_window
  click_control decimals
  xdotool type --delay 30 '2'
  click_control input
  type_lines $'1/3 apples\n2+2'
  xdotool key Left Left
  close_by "$how"
  wait_exit
  [ "$status" -eq 0 ] || fail "$part: exit status $status, not 0"
  start_window
  expect_input $'1/3 apples\n2#+2'
  copy_with click_control copy
  [ "$clipboard" = $'1/3=0.33\n2+2=4.00\n' ] || fail "$part: results $(printf %q "$clipboard")"
  xdotool key Escape
  wait_exit
  echo "ok: $part"
done

# window_title_has TEXT: the window's title holds TEXT.
window_title_has() {
  xprop -id "$wid" _NET_WM_NAME | grep -qF -- "$1"
}

part="SIGKILL after a pause"
fresh_state
start_window
focus_window
type_lines $'12+3\n4*5'
sleep 1.5  # the user's pause: a second after it the text is kept
kill -KILL "$pid"
wait_exit
start_window
expect_input $'12+3\n4*5#'
xdotool key Escape
wait_exit
echo "ok: $part"

part="SIGKILL while typing"
for run in 1 2 3; do
  echo "run $run: $(kill_while_typing 8000)"
done
echo "ok: $part"

part="two windows"
fresh_state
start_window
first_pid=$pid first_wid=$wid
focus_window
type_lines 'first window'
start_window
second_pid=$pid
focus_window
type_lines 'second window'
pid=$first_pid wid=$first_wid
focus_window
xdotool key Escape
wait_exit
pid=$second_pid
kill -TERM "$pid"
wait_exit
documents=$(for text in "$folder"/document-*.txt; do printf '%s\n' "$(cat "$text")"; done | sort)
[ "$documents" = $'first window\nsecond window' ] || fail "$part: the documents are $documents"
# Restarted together: the first takes the document kept last, the second the other one.
start_window
first_pid=$pid
expect_input 'second window#'
start_window
expect_input 'first window#'
xdotool key Escape
wait_exit
pid=$first_pid
kill -TERM "$pid"
wait_exit
echo "ok: $part"

part="an emptied box"
fresh_state
start_window
focus_window
type_lines 'to be emptied'
xdotool key Escape
wait_exit
[ -f "$folder/document-1.txt" ] || fail "$part: nothing was kept"
start_window
focus_window
xdotool key ctrl+a BackSpace Escape
wait_exit
if compgen -G "$folder/document-*.txt" >/dev/null || compgen -G "$folder/document-*.keep" >/dev/null; then
  fail "$part: the emptied document was not forgotten: $(ls "$folder")"
fi
start_window
expect_input '#'
kill -TERM "$pid"
wait_exit
echo "ok: $part"

part="a file in the state folder's place"
fresh_state
printf 'not a folder' >"$folder"
start_window
focus_window
type_lines '5+5'
# The window goes on, and its title says that the text is not kept.
poll 30 window_title_has 'Tavrel - ' || fail "$part: the title says nothing: $(window_title)"
copy_with click_control copy
[ "$clipboard" = $'5+5=10\n' ] || fail "$part: results $(printf %q "$clipboard")"
xdotool key Escape
wait_exit
[ "$status" -eq 0 ] || fail "$part: exit status $status"
[ "$(cat "$folder")" = 'not a folder' ] || fail "$part: the file was changed"
echo "ok: $part"

# damaged NAME TEXT_FILE RECORD_FILE EXPECTED_START: a kept document with these files (an empty
# name: none) starts with the input box's text beginning EXPECTED_START (its caret at "#"); the
# damaged files are set aside as they were, and the title names them.
damaged() {
  part="damaged kept files: $1"
  fresh_state
  mkdir -p "$folder"
  local original=$work/original
  rm -rf "$original"
  mkdir "$original"
  if [ -n "$2" ]; then cp "$2" "$original/document-1.txt" && cp "$2" "$folder/document-1.txt"; fi
  if [ -n "$3" ]; then cp "$3" "$original/document-1.keep" && cp "$3" "$folder/document-1.keep"; fi
  start_window
  focus_window
  input_with_marker
  [[ $clipboard == "$4"* ]] || fail "$part: the input box holds $(printf %q "${clipboard:0:40}")"
  local aside
  for aside in "$folder"/document-1.damaged-*; do
    [ -f "$aside" ] || fail "$part: nothing was set aside: $(ls "$folder")"
    cmp -s "$aside" "$original/document-1.${aside##*.}" || fail "$part: $aside was changed"
    poll 10 window_title_has "${aside##*/}" || fail "$part: the title is $(window_title)"
  done
  xdotool key Escape
  wait_exit
  [ "$status" -eq 0 ] || fail "$part: exit status $status"
  echo "ok: $part"
}
printf '1+2' >"$work/text"
head -c 300 /dev/urandom >"$work/garbage"
damaged "a record of garbage" "$work/text" "$work/garbage" '#1+2'
printf '3+4 \xE2\x82' >"$work/truncated"  # cut inside the last character
printf 'tavrel-kept-document=1\ndecimals=\ncaret=0,3\ntop=0\n' >"$work/record"
damaged "a text cut short" "$work/truncated" "$work/record" '3+4# '
head -c 2097152 /dev/urandom >"$work/random"
damaged "2 MB of random bytes" "$work/random" "" ''

part="--no-keep"
fresh_state
start_window --no-keep
focus_window
type_lines 'not kept'
xdotool key Escape
wait_exit
[ ! -e "$folder" ] || fail "$part: the window wrote $(ls -R "$folder")"
# A kept document is neither restored nor touched.
start_window
focus_window
type_lines 'kept before'
xdotool key Escape
wait_exit
cp -a "$folder" "$work/before"
start_window --no-keep
expect_input '#'
xdotool key Escape
wait_exit
diff -r "$work/before" "$folder" >/dev/null || fail "$part: the kept files changed"
echo "ok: $part"
