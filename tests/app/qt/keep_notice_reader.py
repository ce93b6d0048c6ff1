#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Hears, through AT-SPI as a screen reader does, the window saying that it cannot keep its text.

Usage: keep_notice_reader.py <places>, with the window started where its state folder cannot be
made (a file in its place). Text is typed into the input box with xdotool; once the window tries
to keep it, its title must become "Tavrel - <notice>", the window must send a change of its name
that carries the new title (the text a reader speaks), and the notice must be said as Orca hears the window's speech: a change of the
focused box's description to the notice. Prints what a client received. Every wait polls with a
timeout. Exits 0 when everything is heard as it should.
"""
import subprocess
import sys

import pyatspi

from screen_reader import (TIMEOUT, check, failures, find_application, find_frame, poll,
                           read_places, xdotool)


def main():
    places = read_places(sys.argv[1])
    application = poll(find_application, "the application tavrel on the accessibility bus")
    frame = poll(lambda: find_frame(application), "the window Tavrel")
    # Each name change as (whether it is the window's, the data it carries).
    renamed = []
    described = []
    pyatspi.Registry.registerEventListener(
        lambda event: renamed.append((event.source == frame, event.any_data)),
        "object:property-change:accessible-name")
    pyatspi.Registry.registerEventListener(
        lambda event: described.append((event.source.getRoleName(), event.any_data)),
        "object:property-change:accessible-description")

    window = subprocess.run(
        ["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Tavrel$"],
        check=True, capture_output=True, text=True, timeout=TIMEOUT).stdout.split()[0]
    left, top, width, height = places["input"]
    xdotool("mousemove", "--window", window, str(left + width // 2), str(top + height // 2),
            "click", "1")
    xdotool("type", "--delay", "40", "1+1")

    title = poll(lambda: frame.name if frame.name.startswith("Tavrel - ") else None,
                 "the notice in the window's title")
    notice = title[len("Tavrel - "):]
    check("未能保存" in notice, f"the title {title!r} does not say the text is not kept")
    try:
        poll(lambda: any(window for window, _ in renamed), "the window's change of name")
        poll(lambda: any(data == notice for _, data in described), "the notice said")
    finally:
        print("name changes (the window's?, new name):", [(w, str(data)) for w, data in renamed])
        print("description changes:", [(role, str(data)) for role, data in described if data])
    # A reader speaks the event's text: it must be the title, not a reference to the window.
    check(any(window and data == title for window, data in renamed),
          f"no change of the window's name carried the title {title!r}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
