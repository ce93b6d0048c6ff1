# SPDX-License-Identifier: MIT
# Driving the window that keeps its document on an X server, for its keeping test and the kill
# soak (scripts/keep-soak); sourced after support/x_server.sh, with start_scratch run. The
# scripts set tavrel (the start-up driver, whose TAVREL_TEST_SEAM=ready says when the kept
# document is in the boxes) and places (tavrel_form_places), and XDG_STATE_HOME.
# shellcheck shell=bash
# shellcheck disable=SC2154 # work, tavrel and places are the sourcing script's

# start_window [ARGUMENT...]: starts a window and waits until its kept document is in the boxes
# and keeping has begun; sets pid and wid.
# shellcheck disable=SC2120 # the keeping test passes arguments
start_window() {
  local out
  out=$(mktemp -p "$work" out.XXXXXX)
  # SIGINT as a desktop leaves it: a script's background command starts with it ignored.
  TAVREL_TEST_SEAM=ready env --default-signal=INT "$tavrel" "$@" >"$out" 2>>"$work/err" &
  pid=$!
  end_at_exit "$pid"
  poll 60 grep -qx ready "$out" || fail "the window did not start"
  wid=$(timeout 30 xdotool search --sync --all --onlyvisible --pid "$pid" --name '^Tavrel' |
    head -n 1) || fail "the window of $pid did not appear"
}

# focus_window: gives the window the keyboard focus (there is no window manager to do it); the
# focus within the window stays where it was.
focus_window() {
  xdotool windowraise "$wid" windowfocus --sync "$wid"
}

# click_control NAME: clicks the middle of a control of the window.
click_control() {
  local at
  at=$(control_centre "$1")
  # shellcheck disable=SC2086 # two numbers
  xdotool windowraise "$wid" mousemove --window "$wid" $at click 1
}

# copy_with COMMAND...: puts a text of the test's own on the clipboard, runs the command (which
# has the window copy) and sets clipboard to the window's text once it is there.
copy_with() {
  local own="tavrel test $RANDOM$RANDOM"
  printf %s "$own" | xclip -selection clipboard -i
  "$@"
  poll 20 clipboard_other_than "$own" || fail "the window copied nothing"
}

# clipboard_other_than TEXT: sets clipboard to the clipboard's text (its last line break
# included); true when that is not TEXT.
clipboard_other_than() {
  clipboard=$(xclip -selection clipboard -o -t UTF8_STRING 2>/dev/null && printf x) &&
    clipboard=${clipboard%x} && [ "$clipboard" != "$1" ]
}

# input_with_marker: types "#" where the input box's caret is and sets clipboard to the box's
# whole text; the window must have the keyboard focus, in the input box.
input_with_marker() {
  xdotool type '#'
  copy_with xdotool key ctrl+a ctrl+c
  xdotool key ctrl+End
}

# type_lines TEXT: types TEXT, each LF as the Return key (xdotool types LF as a key the window
# does not take for a line break).
type_lines() {
  local rest=$1 line
  while :; do
    line=${rest%%$'\n'*}
    xdotool type --delay 20 "$line"
    [ "$line" != "$rest" ] || break
    xdotool key Return
    rest=${rest#*$'\n'}
  done
}

# window_title: prints the window's title.
window_title() {
  xdotool getwindowname "$wid"
}

# window_ended: true once the window's process has ended.
window_ended() {
  ! kill -0 "$pid" 2>/dev/null
}

# wait_exit: waits for the window's process to end and sets status to its exit status.
wait_exit() {
  poll 60 window_ended || fail "the window did not end"
  status=0
  { wait "$pid"; } 2>/dev/null || status=$?  # without the shell's note of a killed job
  waited_for "$pid"
}

# kill_while_typing MAX_MS: one run: a window in a fresh state folder gets lines typed by
# xdotool and is killed with SIGKILL at a random moment between 1 s and MAX_MS ms into the
# typing; then a new window restores the document. Checks that the restored text begins what was
# typed and is no more than 6 s behind it (5 s, and 1 s for a key's way to the window and the
# write); prints the run's figures: "restored=<characters> killed_at_ms=<ms> behind_ms=<ms>".
kill_while_typing() {
  XDG_STATE_HOME=$(mktemp -d -p "$work" state.XXXXXX)
  export XDG_STATE_HOME
  start_window
  focus_window
  local log="$XDG_STATE_HOME.typed" text="" i
  for i in $(seq 1 400); do text+="$i*7+$((i % 13)) apples"$'\n'; done
  # The typist: a few characters at a time, writing down when each piece began and how many
  # characters came before it; it stops after its piece once told to.
  local stop="$XDG_STATE_HOME.stop"
  (
    typed=0
    while [ "$typed" -lt "${#text}" ] && [ ! -e "$stop" ]; do
      piece=${text:typed:5}
      # A piece ends at a line's end.
      if [[ $piece == *$'\n'* ]]; then piece=${piece%%$'\n'*}$'\n'; fi
      echo "$(date +%s%N) $typed" >>"$log"
      type_lines "$piece"
      typed=$((typed + ${#piece}))
    done
  ) &
  local typist=$! begun
  begun=$(date +%s%N)
  # The random moment of the crash (the scenario's own timing, not a wait for anything).
  local at=$((1000 + RANDOM % ($1 - 1000)))
  sleep "$((at / 1000)).$(printf %03d $((at % 1000)))"
  kill -KILL "$pid"
  local killed
  killed=$(date +%s%N)
  # No key of the typist's may reach the next window.
  touch "$stop"
  wait "$typist"
  wait_exit
  [ "$status" -eq 137 ] || fail "the window ended with $status, not killed"

  start_window
  focus_window
  input_with_marker
  local restored=${clipboard//#/}
  xdotool key Escape
  wait_exit
  [ "${text:0:${#restored}}" = "$restored" ] ||
    fail "the restored text does not begin what was typed: $(printf %q "$restored")"
  # When the piece holding the first character lost began: nothing typed before it was lost.
  local time before lost_from=""
  while read -r time before; do
    if [ "$before" -le "${#restored}" ]; then lost_from=$time; fi
  done <"$log"
  local behind=0
  if [ -n "$lost_from" ] && [ "$lost_from" -lt "$killed" ] && [ "${#restored}" -lt "${#text}" ]; then
    behind=$(((killed - lost_from) / 1000000))
  fi
  echo "restored=${#restored} killed_at_ms=$(((killed - begun) / 1000000)) behind_ms=$behind"
  [ "$behind" -le 6000 ] || fail "the restored text was ${behind} ms behind the typing"
}
