#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""live_test.py pipe|pty|console PROGRAM [ARGUMENT ...]: checks that tavrel-cli answers every line
as it arrives, before the input ends: behind a pipe whose writer waits between lines (pipe), at a
terminal (pty), and for tavrel-cli.exe at the console that Wine makes of a terminal (console).
Every wait polls with a deadline; exits 0 when all holds, 1 otherwise."""
import os
import re
import pty
import select
import subprocess
import sys
import termios
import threading
import time

TIMEOUT = float(os.environ.get("TAVREL_LIVE_TIMEOUT", "60"))


class Output:
    """What the program writes, read as it comes; CR LF is taken as LF, and the escape sequences
    of a console that shows and hides its cursor are left out."""

    def __init__(self, fd):
        self.fd = fd
        self.bytes = b""
        self.text = ""
        self.taken = 0

    def expect(self, wanted):
        """Waits until the output after what was expected before is wanted, and takes it."""
        deadline = time.monotonic() + TIMEOUT
        while len(self.text) - self.taken < len(wanted):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.fd], [], [], left)[0]:
                break
            try:
                got = os.read(self.fd, 65536)
            except OSError:  # a terminal whose last holder has gone
                got = b""
            if not got:
                break
            self.bytes += got
            text = re.sub(r"\x1b\[[0-9;?]*[A-Za-z]", "", self.bytes.decode("utf-8", "replace"))
            # A CR at the end may be the first half of a CR LF whose LF is still on its way.
            self.text = re.sub(r"\r+\n", "\n", text).rstrip("\r")
        seen = self.text[self.taken:self.taken + len(wanted)]
        if seen != wanted:
            raise AssertionError(f"expected {wanted!r}, got {self.text[self.taken:]!r}")
        self.taken += len(wanted)


def burst(count):
    """Returns count lines written at once and their answers."""
    lines = "".join(f"{i}+1\n" for i in range(count))
    answers = "".join(f"{i}+1={i + 1}\n" for i in range(count))
    return lines, answers


def wait_for_exit(process):
    status = process.wait(timeout=TIMEOUT)
    if status != 0:
        raise AssertionError(f"exit status {status}")


def check_pipe(command):
    process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    out = Output(process.stdout.fileno())

    def send(text):
        process.stdin.write(text.encode())
        process.stdin.flush()

    try:
        send("1+1\n")
        out.expect("1+1=2\n")
        # A line in two writes is answered once it ends; CR LF ends it as LF does.
        send("2*")
        send("3\r\n")
        out.expect("2*3=6\n")
        send("\uff14 apples\n")  # a full-width digit, in UTF-8
        out.expect("4=4\n")
        # More lines than one read takes, written at once: all of them are answered, in order.
        # The answers are read while the lines go in, so that neither pipe stays full.
        lines, answers = burst(20000)
        writer = threading.Thread(target=send, args=(lines,), daemon=True)
        writer.start()
        out.expect(answers)
        writer.join(TIMEOUT)
        # The last line has no line end: the end of the input ends it.
        send("7")
        process.stdin.close()
        out.expect("7=7\n")
        wait_for_exit(process)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


def check_terminal(command):
    master, slave = pty.openpty()
    attributes = termios.tcgetattr(slave)
    attributes[3] &= ~termios.ECHO  # what is typed is not shown back: only the answers come
    termios.tcsetattr(slave, termios.TCSANOW, attributes)
    process = subprocess.Popen(command, stdin=slave, stdout=slave, stderr=subprocess.DEVNULL)
    os.close(slave)
    out = Output(master)
    try:
        for typed, answer in [("1+1\n", "1+1=2\n"), ("2*3\n", "2*3=6\n"), ("10/4\n", "10/4=2.5\n")]:
            os.write(master, typed.encode())
            out.expect(answer)
        os.write(master, b"5")
        os.write(master, bytes([attributes[6][termios.VEOF][0]]))  # Ctrl+D after text: it goes
        os.write(master, b"\n")
        out.expect("5=5\n")
        os.write(master, bytes([attributes[6][termios.VEOF][0]]))  # Ctrl+D on its own: the end
        wait_for_exit(process)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        os.close(master)


def check_console(command):
    """At Wine's console the program reads what is typed through the console, which shows it
    back itself; the input is not ended there (Wine's console of a terminal takes no Ctrl+Z),
    the program is stopped instead."""
    master, slave = pty.openpty()
    attributes = termios.tcgetattr(slave)
    attributes[3] &= ~termios.ECHO
    termios.tcsetattr(slave, termios.TCSANOW, attributes)
    process = subprocess.Popen(command, stdin=slave, stdout=slave, stderr=subprocess.DEVNULL,
                               start_new_session=True)
    os.close(slave)
    out = Output(master)
    try:
        # Wine's console takes the terminal out of line mode once it runs: keys typed before would
        # reach it as the terminal's line mode makes them.
        deadline = time.monotonic() + TIMEOUT
        while termios.tcgetattr(master)[3] & termios.ICANON:
            if time.monotonic() > deadline:
                raise AssertionError("the console never took the terminal")
            time.sleep(0.05)
        for typed, shown, answer in [("1+1", "1+1", "1+1=2"), ("\uff13*2", "\uff13*2", "3*2=6")]:
            os.write(master, (typed + "\r").encode())
            out.expect(f"{shown}\n{answer}\n")
    finally:
        if process.poll() is None:
            os.killpg(process.pid, 9)
            process.wait()
        os.close(master)


def main():
    mode, command = sys.argv[1], sys.argv[2:]
    try:
        {"pipe": check_pipe, "pty": check_terminal, "console": check_console}[mode](command)
    except (AssertionError, subprocess.TimeoutExpired) as failure:
        print(f"FAIL {mode}: {failure}", file=sys.stderr)
        return 1
    print(f"{mode}: every line answered as it came")
    return 0


if __name__ == "__main__":
    sys.exit(main())
