#!/usr/bin/env bash
# tavrel.exe under Wine on a virtual X server: typing and pasting into the input box, the copy
# button (CF_UNICODETEXT through xclip, CF_TEXT's GBK bytes through clipboard_bytes.exe), the
# decimal places box, the about link, the double-click clear and Ctrl+Z, dragging, and Esc; then
# the test driver's shutdown and fatal reports with their exit codes (the part "window"); or the
# captions with each face of the build's list that this system has, alone (the part "faces"), in
# prefixes of their own beside the given one, so that the two parts can run at the same time.
# Usage: x_test.sh <wine-prefix> <tavrel.exe> <driver.exe> <clipboard_bytes.exe> <faces.txt> window|faces
# With TAVREL_SCREENSHOT=<file.png> and TAVREL_GRAB=<tavrel_grab_window> it also saves a picture of
# the window (docs/window-windows.png is made so).
# The prefix is the window tests' own: a wineserver that console tests started without a display
# cannot show windows. Needs xvfb-run, xauth, xdotool and xclip; exits 77 (skipped) without them.
set -euo pipefail
here=$(dirname "$(readlink -f "$0")")
root=$(readlink -f "$here/../../../..")
# shellcheck source=support/x_server.sh
. "$root/support/x_server.sh"
# shellcheck source=support/one_face.sh
. "$root/support/one_face.sh"

if [ "${1:-}" != --inside ]; then
  require_tools xvfb-run xauth xdotool xclip fc-list
  if [ "$6" = window ]; then "$root/scripts/wine-prefix" "$1" "$5"; fi
  status=0
  # The test gets 30 s after the time limit to say where it stopped and to stop its Wine.
  timeout -k 30 900 xvfb-run -a -s "$XVFB_SERVER_ARGS" "$0" --inside "$@" ||
    status=$?
  "$root/scripts/wine-prefix" --stop "$1"
  exit "$status"
fi
shift
prefix=$(realpath -m "$1") tavrel=$2 driver=$3 clipboard_bytes=$4 faces=$5 part=$6

export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d" LC_ALL=C.UTF-8

# One wineserver for every program of the test, started here on this display and stopped before
# the display ends (scripts/wine-prefix says why).
if [ "$part" = window ]; then "$root/scripts/wine-prefix" --serve "$prefix"; fi
# The screen's dots per inch for the programs started after it (96 unless a check below sets
# another), through the registry as the display settings write it.
set_dpi() {
  wine 60 reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1 ||
    fail "could not set $1 dpi"
}
work=$(mktemp -d)
keep_wine_notices
pid=
face_prefix=
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid"; fi
  if [ "$part" = window ]; then
    wine 60 reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1 ||
      true
  fi
  "$root/scripts/wine-prefix" --stop "$prefix"
  if [ -n "$face_prefix" ]; then "$root/scripts/wine-prefix" --stop "$face_prefix"; fi
  pass_wine_notices
  rm -rf "$work"
}
trap cleanup EXIT
# A time limit ends the test with the line it was at.
trap 'echo "FAIL: stopped by the time limit at line $LINENO" >&2; exit 1' TERM
fail() {
  echo "FAIL: $*" >&2
  if [ -s "$TAVREL_WINE_NOTICES" ]; then cat "$TAVREL_WINE_NOTICES" >&2; fi
  exit 1
}
# A command that fails outside a check (an xdotool or xclip that gets no answer) ends the test
# with its line, not silently.
set -E
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND ended with status $?" >&2' ERR

# Reads the clipboard's CF_TEXT as Wine gives it to its programs, in hex, into $wine_clip; fails
# when clipboard_bytes.exe did not answer.
wine_clip=
read_wine_clipboard() {
  wine 30 "$clipboard_bytes" >"$work/wine-clip" 2>"$work/wine-clip.err" || return 1
  wine_clip=$(tr -d '\r' <"$work/wine-clip")
}
wine_clipboard_is_not() { read_wine_clipboard && [ "$wine_clip" != "$1" ]; }
# Puts the text on the X clipboard, waits until Wine's clipboard holds it (it follows the X owner
# in the background), then pastes it into the focused box.
paste() {
  local before
  read_wine_clipboard || fail "clipboard_bytes.exe did not answer: $(cat "$work/wine-clip.err")"
  before=$wine_clip
  printf %s "$1" | xclip -selection clipboard -i || fail "xclip did not take the text"
  poll 15 wine_clipboard_is_not "$before" || fail "Wine did not take up the clipboard's new text"
  xdotool key ctrl+v
}
# The places of the controls in the window's client area, from the form as the test driver gives
# them at the screen's DPI: place[copy]="left top width height".
declare -A place
read_places() {
  place=()
  wine 60 "$driver" places >"$work/places" 2>"$work/places.err" ||
    fail "the driver gave no places: $(cat "$work/places.err")"
  while read -r name left top width height; do
    [ -n "$height" ] && place[$name]="$left $top $width $height"
  done < <(tr -d '\r\000' <"$work/places")
  for name in input copy calculate link decimals heading result; do
    [ -n "${place[$name]:-}" ] || fail "no place for $name: $(cat "$work/places")"
  done
}
# run_driver ACTION: the test driver's action in the window; its exit code in $status, its
# output in $work/driver.txt.
# A driver that Wine could not start (wine-run's 125) fails the test with Wine's message.
run_driver() {
  status=0
  wine 60 "$driver" "$1" >"$work/driver" 2>"$work/driver.err" || status=$?
  [ "$status" != 125 ] || fail "Wine could not start the driver for $1: $(cat "$work/driver.err")"
  tr -d '\000' <"$work/driver" >"$work/driver.txt"
}
# registry_value KEY NAME: sets value to the data of the registry's string value, empty when the
# value does not exist (reg's own answer); fails the test when reg did not answer.
value=
registry_value() {
  local status=0
  LC_ALL=C.UTF-8 wine 60 reg query "$1" /v "$2" >"$work/reg.out" 2>"$work/reg.err" || status=$?
  if [ "$status" != 0 ]; then
    cat "$work/reg.out" "$work/reg.err" | grep -q 'Unable to find the specified registry' ||
      fail "reg query $1 /v $2 ended with status $status: $(cat "$work/reg.err")"
    value=
    return 0
  fi
  value=$(tr -d '\r' <"$work/reg.out" | sed -n 's/.*REG_SZ[[:space:]]*//p')
  [ -n "$value" ] || fail "reg query $1 /v $2 gave no string: $(cat "$work/reg.out")"
}

# Each face of the build's list that this system has, alone: a prefix of its own (kept for the
# next run) made with a fontconfig that gives Wine that face's file and no other, so that 微软雅黑
# maps to it. At 96 and 144 dpi every caption fits its control and has a glyph for every
# character (the captions' texts are the controls' own, a full-width form standing in where the
# face lacks a character).
test_each_face() {
  local home tested_faces=0
  home=$(dirname "$prefix")/faces
  mapfile -t face_list <"$faces"
  for face in "${face_list[@]}"; do
    unset FONTCONFIG_FILE  # the system's, which knows every face
    local status=0
    config=$(one_face_config "$face" "$home/${face// /_}") || status=$?
    [ "$status" = 1 ] && continue
    [ "$status" = 0 ] || fail "no fontconfig of $face alone"
    face_prefix=$home/${face// /_}/wine-prefix
    export FONTCONFIG_FILE=$config WINEPREFIX=$face_prefix
    prefix=$face_prefix  # for wine, set_dpi and run_driver
    "$root/scripts/wine-prefix" --serve "$face_prefix" "$faces" ||
      fail "no prefix with $face alone"
    for dpi in 96 144; do
      set_dpi "$dpi"
      run_driver captions
      echo "$face at $dpi dpi:"
      grep '^caption ' "$work/driver.txt" || fail "$face at $dpi dpi: no captions: $(cat "$work/driver.txt")"
      awk '/^caption / && ($(NF - 2) > $NF || $(NF - 4) != 0) { bad = 1 } END { exit bad }' \
        "$work/driver.txt" || fail "$face at $dpi dpi: a caption is cut or shows a box"
    done
    "$root/scripts/wine-prefix" --stop "$face_prefix"
    face_prefix=
    tested_faces=$((tested_faces + 1))
  done
  unset FONTCONFIG_FILE
  [ "$tested_faces" -gt 0 ] || fail "no face of the list is installed"
}
if [ "$part" = faces ]; then
  test_each_face
  echo "ok"
  exit 0
fi

set_dpi 96
read_places
# centre NAME: the middle of the control, as "x y".
centre() {
  local left top width height
  read -r left top width height <<<"${place[$1]}"
  echo "$((left + width / 2)) $((top + height / 2))"
}
# Clicks the middle of a control. Without a window manager the X window is the client area.
click() {
  local x y
  read -r x y <<<"$(centre "$1")"
  xdotool mousemove --window "$wid" "$x" "$y" click "${2:-1}"
}
# Reads the window's place on the screen ("x,y") into $position; fails when xdotool gave none.
position=
read_window_position() {
  local geometry
  geometry=$(timeout 10 xdotool getwindowgeometry "$wid" 2>&1) || return 1
  position=$(sed -n 's/ *Position: \([0-9]*,[0-9]*\).*/\1/p' <<<"$geometry")
  [ -n "$position" ]
}
window_moved_from() { read_window_position && [ "$position" != "$1" ]; }

# The window keeps its document in the prefix: each start here begins empty.
forget_kept() { rm -rf "$prefix"/drive_c/users/*/AppData/Local/Tavrel; }
forget_kept
wine 60 "$tavrel" >"$work/out" 2>&1 &
pid=$!
find_window '^Tavrel$' || fail "the window did not appear"

# Typed ASCII, then a pasted line of full-width characters and Chinese: xdotool types characters
# outside the keyboard map by remapping a key for each, which races with the program.
click input
xdotool type --delay 40 '3 apples + 4'
xdotool key Return
paste '共．5件+(-2..5)3－－4（1.+.5'
results=$'3+4=7\r\n0.5+(0-2.5)*3-4*(1+0.5)=-13\r\n'
click copy
await_clipboard "${results//$'\r'/}" || fail "the copy does not hold the result text"

# CF_TEXT in code page 936 with its terminating zero: Chinese typed at the end of the result box
# (which stays until the next run) is copied as GBK, 苹果 = C6 BB B9 FB.
click result
xdotool key ctrl+End
paste '苹果'
click copy
await_clipboard "${results//$'\r'/}苹果" || fail "the edited result box was not copied"
expected_hex="$(printf %s "$results" | od -An -tx1 -v | tr -d ' \n')c6bbb9fb00"
read_wine_clipboard || fail "clipboard_bytes.exe did not answer: $(cat "$work/wine-clip.err")"
hex=$wine_clip
[ "$hex" = "$expected_hex" ] || fail "CF_TEXT holds $hex, not $expected_hex"

# The decimal places box drops "a"; leaving it for the calculate button tidies it, and the run
# takes two places.
click decimals
xdotool type --delay 60 'a2'
click calculate
two_places=$'3+4=7.00\r\n0.5+(0-2.5)*3-4*(1+0.5)=-13.00\r\n'
click copy
await_clipboard "${two_places//$'\r'/}" || fail "typing a2 in the decimal places box did not give 2"

# The about link puts four lines on top, and the run covers them.
click link
click copy
six_lines() { read_clipboard && [ "$(printf %s "$clip" | wc -l)" = 6 ]; }
poll 15 six_lines || fail "after the about link the results are: $(clipboard_shown)"
with_about=$(printf %s "$clip")
[ "$(tail -n 2 <<<"$with_about")" = "$(tr -d '\r' <<<"$two_places" | head -n 2)" ] ||
  fail "the earlier lines do not follow the about lines: $with_about"

# A double-click empties the input box and so the result box: the copy leaves the clipboard as
# it was. A press on the heading label then drags the window as the title bar does; once the
# window has moved, the copy before it has been handled too, and the clipboard must still be the
# marker.
xclip -selection clipboard -i <<<marker || fail "xclip did not take the marker"
poll 15 clipboard_is $'marker\n' || fail "xclip did not take the clipboard"
read -r x y <<<"$(centre input)"
xdotool mousemove --window "$wid" "$x" "$y" click --repeat 2 --delay 80 1
click copy
read_window_position || fail "xdotool gave no place for the window"
before=$position
read -r x y <<<"$(centre heading)"
xdotool mousemove --window "$wid" "$x" "$y" mousedown 1 mousemove_relative 40 30
# Each look moves the pointer on a little, in case the move began after the first motion.
nudged_window_moved() {
  xdotool mousemove_relative 1 1
  window_moved_from "$before"
}
poll 15 nudged_window_moved || fail "dragging the heading did not move the window ($before)"
xdotool mousemove_relative 10 10 mouseup 1
clipboard_is $'marker\n' || fail "the double-click did not empty the boxes: $(clipboard_shown)"

# Ctrl+Z brings the text back in one step, and its change runs the calculation.
click input  # the focus went to the copy button
xdotool key ctrl+z
click copy
await_clipboard "$with_about"$'\n' || fail "Ctrl+Z did not bring the input back"

if [ -n "${TAVREL_SCREENSHOT:-}" ]; then
  # The pointer rests on the heading label, which does not change under it.
  read -r x y <<<"$(centre heading)"
  xdotool mousemove --window "$wid" "$x" "$y"
  "${TAVREL_GRAB:?}" "$wid" "$TAVREL_SCREENSHOT" || fail "no screenshot"
fi

# Another X window takes the focus and gives it back: the focus is in the input box again, and
# typing goes on there.
click input
xdotool key ctrl+End
xmessage -name other-window 'another window' &
other=$!
window=$wid
find_window '^other-window$' || fail "the other window did not appear"
other_wid=$wid wid=$window
timeout 15 xdotool windowfocus --sync "$other_wid" || fail "the other window did not take the focus"
timeout 15 xdotool windowfocus --sync "$wid" || fail "the focus did not come back to the window"
kill "$other"
xdotool key Return type --delay 40 '5*6'
click copy
last_line_is() { read_clipboard && [ "$(printf %s "$clip" | tail -n 1)" = "$1" ]; }
poll 15 last_line_is '5*6=30.00' ||
  fail "after another window had the focus, typing went to: $(clipboard_shown)"

xdotool key Escape
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "exit code $status after Esc, not 0"

# The test driver: the same start-up with hooks that write what happens to standard output.
run_driver close
[ "$status" = 0 ] && [ "$(cat "$work/driver.txt")" = shutdown ] ||
  fail "closing: exit code $status, output $(cat "$work/driver.txt")"

# Minimised, the client area is 0 x 0: both boxes 0 wide, the result box 0 high, the input box
# keeps its 144; restored, the layout is as before.
run_driver minimise
shown=$(sed -n 's/^shown: //p' "$work/driver.txt")
[ "$status" = 0 ] && [ -n "$shown" ] &&
  [ "$(sed -n 's/^minimised: //p' "$work/driver.txt")" = "0x144 0x0" ] &&
  [ "$(sed -n 's/^restored: //p' "$work/driver.txt")" = "$shown" ] ||
  fail "minimising: exit code $status, output $(cat "$work/driver.txt")"

# A fatal error: one report in the box "错误", no shutdown routine, exit code -1 (255 here).
run_driver 'fatal:1:数组成员引用下标超出定义范围'
expected=$'运行时出错!\r\n\r\n错误代码：1\r\n\r\n错误信息：数组成员引用下标超出定义范围\r\nbox: 错误'
[ "$status" = 255 ] || fail "fatal error: exit code $status, not 255"
[ "$(cat "$work/driver.txt")" = "$expected" ] || fail "fatal error reported $(cat "$work/driver.txt")"

# Memory that cannot be had takes the same path through the program's operator new.
run_driver oom
expected=$'运行时出错!\r\n\r\n错误信息：分配 4611686018427387904 字节内存失败!\r\nbox: 错误'
[ "$status" = 255 ] || fail "out of memory: exit code $status, not 255"
[ "$(cat "$work/driver.txt")" = "$expected" ] || fail "out of memory reported $(cat "$work/driver.txt")"
# The focus, through the driver: kept while another window is active and while minimised.
run_driver focus
expected=$'after setting: decimals\nafter another window: none\nafter coming back: decimals\nafter minimise and restore: decimals\nshutdown'
[ "$(cat "$work/driver.txt")" = "$expected" ] || fail "the focus went: $(cat "$work/driver.txt")"

# High contrast, through the driver (Wine cannot switch it): under a black scheme the window
# keeps the form's colours while it is off, and takes the system's once it is on.
run_driver contrast
expected=$'off edit 000000 FFFFFF\noff label 000000 000000\non edit FFFFFF 000000\non label FFFF00 000000\nshutdown'
[ "$(cat "$work/driver.txt")" = "$expected" ] || fail "high contrast gave: $(cat "$work/driver.txt")"

# An input method in the decimal places box, through the driver (XIM does not reach Wine here):
# of its characters, as WM_IME_CHAR or as a composition's result string, those typing keeps stay.
run_driver ime
expected=$'ime-char: 123\nime-composition: 12345\nshutdown'
[ "$(cat "$work/driver.txt")" = "$expected" ] || fail "an input method typed: $(cat "$work/driver.txt")"

# Names for screen readers: where the system gives the annotation service, the input box is
# named 输入文本; where it answers E_NOTIMPL (Wine), the window goes on without, as every check
# above shows.
run_driver accessibility
annotating=$(sed -n 's/^annotating: //p' "$work/driver.txt")
case $annotating in
  0x00000000) grep -qx 'input name: 0x00000000 输入文本' "$work/driver.txt" ||
    fail "the input box is not named: $(cat "$work/driver.txt")" ;;
  0x80004001) ;;
  *) fail "annotating answered $annotating" ;;
esac

# Without 微软雅黑 (a fresh prefix, or any Windows that lacks it) the form's font still finds a
# Chinese face: every caption's characters have glyphs, none is drawn as an empty box. The face
# mapping this prefix was made with is taken away for the check and given back after it.
replacements='HKCU\Software\Wine\Fonts\Replacements'
registry_value "$replacements" 微软雅黑
mapped=$value
if [ -n "$mapped" ]; then
  LC_ALL=C.UTF-8 wine 60 reg delete "$replacements" /v 微软雅黑 /f >/dev/null 2>&1 ||
    fail "could not remove the face mapping"
fi
run_driver captions
if [ -n "$mapped" ]; then
  LC_ALL=C.UTF-8 wine 60 reg add "$replacements" /v 微软雅黑 /t REG_SZ /d "$mapped" /f \
    >/dev/null 2>&1 || fail "could not restore the face mapping"
fi
grep -q '^caption heading ' "$work/driver.txt" || fail "no captions: $(cat "$work/driver.txt")"
if grep '^caption ' "$work/driver.txt" | grep -qv ' missing 0 '; then
  fail "without 微软雅黑 captions show as boxes: $(cat "$work/driver.txt")"
fi
# Every caption fits its control, none is cut: at 96 dpi here, at 144 dpi below.
captions_fit() {
  run_driver captions
  grep -q '^caption caption ' "$work/driver.txt" || fail "no captions: $(cat "$work/driver.txt")"
  awk '/^caption / && $(NF - 2) > $NF { bad = 1 } END { exit bad }' "$work/driver.txt" ||
    fail "at $1 dpi a caption is wider than its control: $(cat "$work/driver.txt")"
}
captions_fit 96

# Crisp at any scaling: at 144 and 192 dpi every control lies at the form's place and size scaled
# by dpi / 96, and so do the font heights; the two boxes that the layout rule sizes are checked for
# their place only. The places at 96 dpi are the form's own.
run_driver geometry
grep '^rect \|^font ' "$work/driver.txt" >"$work/geometry-96"
grep -q '^rect link 182 9 44 15$' "$work/geometry-96" || fail "at 96 dpi: $(cat "$work/driver.txt")"
# The last pass: a window at 96 dpi that moves to a screen of 144 dpi (WM_DPICHANGED).
for dpi in 144 192 moved; do
  if [ "$dpi" = moved ]; then
    set_dpi 96
    run_driver dpi-change
    dpi=144
  else
    set_dpi "$dpi"
    run_driver geometry
  fi
  grep -qx "dpi $dpi" "$work/driver.txt" || fail "the window is not at $dpi dpi: $(cat "$work/driver.txt")"
  while read -r kind name numbers; do
    read -r -a got <<<"$(grep "^$kind $name " "$work/driver.txt" | cut -d' ' -f3-)"
    read -r -a at96 <<<"$numbers"
    for i in "${!at96[@]}"; do
      [ "$kind" = rect ] && [ "$i" -ge 2 ] && { [ "$name" = input ] || [ "$name" = result ]; } &&
        continue
      want=$(((at96[i] * dpi + 48) / 96))
      [ "${got[i]:-}" = "$want" ] ||
        fail "at $dpi dpi, $kind $name is ${got[*]:-missing}, not ${numbers} scaled ($want)"
    done
  done <"$work/geometry-96"
done

# At 144 dpi the real window takes clicks and typing at the scaled places.
set_dpi 144
captions_fit 144
read_places
forget_kept
wine 60 "$tavrel" >"$work/out" 2>&1 &
pid=$!
find_window '^Tavrel$' || fail "the window did not appear at 144 dpi"
click input
xdotool type --delay 40 '1+2'
click decimals
xdotool type --delay 60 '1'
click calculate
click copy
await_clipboard $'1+2=3.0\n' || fail "at 144 dpi the clicks missed"
xdotool key Escape
wait "$pid" || fail "at 144 dpi the window did not end with 0"
pid=
set_dpi 96

echo "ok"
