#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Reads the Tavrel window through AT-SPI as a screen reader does, and checks what it reads.

Usage: screen_reader.py <places>, where <places> holds the form's control places as
tavrel_form_places prints them. Each control is found by where it lies in the window, then its
role and name are checked, the decimal places box's caption as its label, and that no picture is
read; text typed into the input box through xdotool must come out in the result box, and the
link's action must put the about text in front of the input as one undo step. What the window
says of the caret line's result is heard as a screen reader hears it, as changes of the input
box's description: once after typing pauses, nothing between the keys. Every wait polls with a
timeout. Exits 0 when everything reads as it should.
"""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

TIMEOUT = 30.0
# How long the window waits after the last key before it speaks, and a margin for a busy machine
# over which nothing more may be said.
SPEECH_PAUSE = 0.7
QUIET = 2.0

# What each control of the form reads as: its role and its name. The decimal places panel is a
# picture that holds controls: a container without a name.
EXPECTED = {
    "input": ("text", "输入文本"),
    "result": ("text", "计算结果"),
    "decimals": ("text", "保留小数"),
    "calculate": ("push button", "计算"),
    "copy": ("push button", "复制结果"),
    "heading": ("label", "计算文本中的数学算式（每行）"),
    "decimals_caption": ("label", "保留小数:"),
    "link": ("link", "关于"),
    "decimals_panel": ("filler", ""),
}

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message, file=sys.stderr)


def poll(read, what):
    """Returns the first true value of read(), asked again until the timeout ends."""
    deadline = time.monotonic() + TIMEOUT
    while True:
        try:
            value = read()
        except Exception:  # the object may not be there yet, or be going away
            value = None
        if value:
            return value
        if time.monotonic() > deadline:
            raise SystemExit("timed out waiting for " + what)
        pump(0.1)


def pump(seconds):
    """Delivers the accessibility events that arrive within `seconds`."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while True:
        while context.pending():
            context.iteration(False)
        if time.monotonic() >= end:
            return
        time.sleep(0.02)


def find_application():
    for application in pyatspi.Registry.getDesktop(0):
        if application is not None and application.name == "tavrel":
            return application
    return None


def find_frame(application):
    """Returns the window, the application's child named by the window's caption."""
    for child in application:
        if child is not None and child.name == "Tavrel":
            return child
    return None


def read_places(path):
    places = {}
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            key, left, top, width, height = line.split()
            places[key] = (int(left), int(top), int(width), int(height))
    return places


def descendants(node):
    for child in node:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def controls_by_place(frame):
    """Returns every object below the frame by its top-left corner in the window."""
    origin = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    found = {}
    for node in descendants(frame):
        try:
            extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        except NotImplementedError:
            continue
        found.setdefault((extents.x - origin.x, extents.y - origin.y), []).append(node)
    return found


def control_at(found, place, role):
    for node in found.get(place[:2], []):
        if node.getRoleName() == role:
            return node
    return None


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def xdotool(*arguments):
    """Runs xdotool, delivering the accessibility events that arrive meanwhile."""
    process = subprocess.Popen(["xdotool", *arguments])
    deadline = time.monotonic() + TIMEOUT
    while process.poll() is None:
        if time.monotonic() > deadline:
            process.kill()
            raise SystemExit("xdotool did not finish")
        pump(0.02)
    if process.returncode != 0:
        raise SystemExit(f"xdotool {arguments} failed")


class Listener:
    """What the window says: each change of an object's description to a text, as Orca hears
    it, with when it arrived and from which object. Changes back to empty are not speech."""

    def __init__(self):
        self.heard = []
        pyatspi.Registry.registerEventListener(
            self.on_description, "object:property-change:accessible-description")

    def on_description(self, event):
        if event.any_data:
            self.heard.append((time.monotonic(), str(event.any_data), event.source))

    def texts(self):
        return [text for _, text, _ in self.heard]


def result_lines(result_box):
    return text_of(result_box).split("\n")


def check_labels_and_pictures(frame, controls):
    """The decimal places box is labelled by its caption; no picture is read."""
    if "decimals" in controls and "decimals_caption" in controls:
        labels = [relation.getTarget(i)
                  for relation in controls["decimals"].getRelationSet()
                  if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
                  for i in range(relation.getNTargets())]
        check(controls["decimals_caption"] in labels,
              f"decimals: labelled by {[label.name for label in labels]}, not by its caption")
    images = [node for node in descendants(frame) if node.getRole() == pyatspi.ROLE_IMAGE]
    check(not images, f"{len(images)} pictures are read, though they are decorative")


def check_link_action(link, input_box):
    """The link's one action, as the mouse press does, puts the about text in front of the
    input; Ctrl+Z takes it away again in one step."""
    action = link.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    check(names == ["Press"], f"link: actions {names}, not ['Press']")
    if "Press" not in names:
        return
    before = text_of(input_box)
    action.doAction(names.index("Press"))
    about_end = "Thanks to the Tavrel authors for the formula module\n"
    try:
        poll(lambda: text_of(input_box).endswith(about_end + before), "the about text")
    except SystemExit:
        check(False, f"after the link's action the input reads {text_of(input_box)!r}")
        return
    check(text_of(input_box).startswith(" Tavrel v"), "the about text does not open the input")
    xdotool("key", "ctrl+z")
    try:
        poll(lambda: text_of(input_box) == before, "the input as before the about text")
    except SystemExit:
        check(False, f"after one undo the input reads {text_of(input_box)!r}, not {before!r}")


def check_speech(listener, input_box, result_box, typed_at, typing_ended):
    """After the typing of "3 apples + 4" into the empty box: the line's result once, from the
    input box, after the pause; then a new line's result, and the first line's again when the
    caret goes back to it; nothing more."""
    try:
        poll(lambda: listener.heard, "the caret line's result to be said")
    except SystemExit:
        check(False, "nothing was said of the caret line's result after typing paused")
        return
    pump(QUIET)
    check(listener.texts() == ["3+4=7"], f"after typing, heard {listener.texts()}, not ['3+4=7']")
    when, _, source = listener.heard[0]
    check(when >= typing_ended, f"said {when - typed_at:.2f} s after typing began, before "
          f"typing ended ({typing_ended - typed_at:.2f} s)")
    check(source.name == input_box.name and source.getRoleName() == "text",
          f"said by {source.getRoleName()} {source.name!r}, not by the input box")
    check(input_box.description == "", f"the input box is described as {input_box.description!r}")

    # Action: a new line with its formula. Expected: that line's result, once.
    xdotool("key", "Return")
    xdotool("type", "--delay", "20", "1+1")
    poll(lambda: len(result_lines(result_box)) > 1 and result_lines(result_box)[1], "line 2")
    second = result_lines(result_box)[1]
    try:
        poll(lambda: len(listener.heard) > 1, "the second line's result to be said")
    except SystemExit:
        pass
    # Action: the caret back up to the first line. Expected: its result again.
    pump(SPEECH_PAUSE)
    xdotool("key", "Up")
    try:
        poll(lambda: len(listener.heard) > 2, "the first line's result to be said again")
    except SystemExit:
        pass
    pump(QUIET)
    expected = ["3+4=7", second, "3+4=7"]
    check(listener.texts() == expected, f"heard {listener.texts()}, not {expected}")


def main():
    places = read_places(sys.argv[1])
    application = poll(find_application, "the application tavrel on the accessibility bus")
    frame = poll(lambda: find_frame(application), "the window Tavrel")
    # The controls are there once the last one made reads with its place.
    def controls_once_made():
        found = controls_by_place(frame)
        return found if control_at(found, places["input"], "text") else None

    found = poll(controls_once_made, "the input box")

    controls = {}
    for key, (role, name) in EXPECTED.items():
        node = control_at(found, places[key], role)
        check(node is not None, f"{key}: no {role} at {places[key][:2]}")
        if node is None:
            continue
        controls[key] = node
        if name is not None:
            check(node.name == name, f"{key}: named {node.name!r}, not {name!r}")

    # Typing into the input box, as a user does: a click on it, then the keys.
    window = subprocess.run(
        ["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Tavrel$"],
        check=True, capture_output=True, text=True, timeout=TIMEOUT).stdout.split()[0]
    left, top, width, height = places["input"]
    xdotool("mousemove", "--window", window, str(left + width // 2), str(top + height // 2),
            "click", "1")
    listener = Listener()
    typed_at = time.monotonic()
    xdotool("type", "--delay", "40", "3 apples + 4")
    typing_ended = time.monotonic()
    if "result" in controls:
        try:
            poll(lambda: text_of(controls["result"]) == "3+4=7\n", "the result 3+4=7")
        except SystemExit:
            check(False, f"the result box reads {text_of(controls['result'])!r}, not '3+4=7\\n'")
        else:
            check_speech(listener, controls["input"], controls["result"], typed_at, typing_ended)

    check_labels_and_pictures(frame, controls)
    if "link" in controls and "input" in controls:
        check_link_action(controls["link"], controls["input"])
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
