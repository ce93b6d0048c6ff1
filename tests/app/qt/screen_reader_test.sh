#!/usr/bin/env bash
# The window as a screen reader reads it: on a virtual X server, with a session bus and the
# accessibility bus, tavrel runs with the toolkit's accessibility on and screen_reader.py reads it
# through AT-SPI (pyatspi), types into it with xdotool and checks what it reads.
# Usage: screen_reader_test.sh <tavrel> <tavrel_form_places> <client.py> [--unwritable-state]
# With --unwritable-state a file stands where the window's state folder would be, so that it
# cannot keep its text (the client keep_notice_reader.py hears it say so).
# Needs xvfb-run, xauth, xdotool, dbus-run-session, dbus-send, at-spi-bus-launcher and Debian's
# python3 with pyatspi (xvfb, xauth, xdotool, dbus, at-spi2-core, python3-pyatspi); exits 77
# (skipped) without them.
set -euo pipefail
# shellcheck source=support/x_server.sh
. "$(dirname "$(readlink -f "$0")")/../../../support/x_server.sh"

bus_launcher=/usr/libexec/at-spi-bus-launcher
python=/usr/bin/python3
if [ "${1:-}" != --inside ]; then
  require_tools xvfb-run xauth xdotool dbus-run-session dbus-send "$bus_launcher" "$python"
  if ! "$python" -c 'import pyatspi' 2>/dev/null; then
    echo "skipped: pyatspi is not installed for $python"
    exit 77
  fi
  exec xvfb-run -a -s "$XVFB_SERVER_ARGS" dbus-run-session -- "$0" --inside "$@"
fi
shift
tavrel=$1 places=$2 client=$3 state=${4:-}

start_scratch

# The accessibility bus, asked for its address until it answers.
"$bus_launcher" --launch-immediately >/dev/null 2>&1 &
launcher_pid=$!
end_at_exit "$launcher_pid"
bus_up=
for _ in $(seq 100); do
  if dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    >/dev/null 2>&1; then
    bus_up=yes
    break
  fi
  sleep 0.1
done
[ -n "$bus_up" ] || fail "the accessibility bus did not start"

unset QT_QPA_PLATFORM WAYLAND_DISPLAY
# The window keeps its document in a folder of the test's own.
export LC_ALL=C.UTF-8 XDG_RUNTIME_DIR=$work XDG_STATE_HOME=$work/state
if [ "$state" = --unwritable-state ]; then
  mkdir -p "$XDG_STATE_HOME"
  printf 'not a folder' >"$XDG_STATE_HOME/tavrel"
fi
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$tavrel" 2>"$work/err" &
tavrel_pid=$!
end_at_exit "$tavrel_pid"

"$places" > "$work/places"
"$python" "$client" "$work/places" || fail "the screen reader did not read what it should"

kill "$tavrel_pid"
wait "$tavrel_pid" || true
waited_for "$tavrel_pid"
echo "ok"
