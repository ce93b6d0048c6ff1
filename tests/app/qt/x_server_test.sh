#!/usr/bin/env bash
# The window on a real (virtual) X server: type a line into the input box and paste a second,
# press "复制结果", read the clipboard, save a screenshot, close the window with Esc and check the
# exit code.
# Usage: x_server_test.sh <tavrel> <tavrel_grab_window> <tavrel_form_places> <screenshot.png>
# Needs xvfb-run and xauth (xvfb, xauth), xdotool and xclip; exits 77 (skipped) without them.
set -euo pipefail
# shellcheck source=support/x_server.sh
. "$(dirname "$(readlink -f "$0")")/../../../support/x_server.sh"

if [ "${1:-}" != --inside ]; then
  require_tools xvfb-run xauth xdotool xclip
  exec xvfb-run -a -s "$XVFB_SERVER_ARGS" "$0" --inside "$@"
fi
shift
tavrel=$1 grab=$2 places=$3 screenshot=$4

start_scratch

unset QT_QPA_PLATFORM WAYLAND_DISPLAY
# The window keeps its document in a folder of the test's own.
export LC_ALL=C.UTF-8 XDG_STATE_HOME=$work/state
# The seam makes the program write "shutdown" when its shutdown routine runs.
TAVREL_TEST_SEAM=trace "$tavrel" >"$work/out" 2>"$work/err" &
pid=$!
end_at_exit "$pid"

find_window '^Tavrel$' || fail "the window did not appear"

input=$(control_centre input) copy=$(control_centre copy)
symbol=$(control_centre decimals_symbol)

# shellcheck disable=SC2086 # each place is two numbers
xdotool mousemove --window "$wid" $input click 1
xdotool type --delay 40 '3 apples + 4'
xdotool key Return
# A line in full-width characters goes in by the clipboard: xdotool types characters outside the
# keyboard map by remapping a key for each, which races with the program reading the map.
printf %s '共．5件+(-2..5)3－－4（1.+.5' | xclip -selection clipboard -i
xdotool key ctrl+v
# shellcheck disable=SC2086
xdotool mousemove --window "$wid" $copy click 1

# Plain text on this desktop: lines end with LF, as an editor or a terminal takes them.
expected=$'3+4=7\n0.5+(0-2.5)*3-4*(1+0.5)=-13\n'
await_clipboard "$expected" || fail "the clipboard does not hold the result text"
clipboard=$clip

# Move the pointer onto the decimal places symbol, so that no control is shown hovered, then
# take the picture.
# shellcheck disable=SC2086
xdotool mousemove --window "$wid" $symbol
# The window repaints the button it leaves a moment later: grab until two pictures in a row agree.
settled=
for _ in $(seq 25); do
  "$grab" "$wid" "$work/grab.png" || fail "no screenshot"
  if [ -f "$work/previous.png" ] && cmp -s "$work/grab.png" "$work/previous.png"; then
    settled=yes
    break
  fi
  mv "$work/grab.png" "$work/previous.png"
  sleep 0.1
done
[ -n "$settled" ] || fail "the window kept changing"
cp "$work/grab.png" "$screenshot"

xdotool key Escape
status=0
wait "$pid" || status=$?
waited_for "$pid"
[ "$status" -eq 0 ] || fail "exit code $status after Esc, not 0"
[ "$(cat "$work/out")" = shutdown ] || fail "the shutdown routine did not run exactly once"
echo "ok: clipboard $(printf %q "$clipboard"), screenshot $screenshot"
