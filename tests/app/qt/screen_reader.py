#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Reads the Tavrel window through AT-SPI as a screen reader does, and checks what it reads.

Usage: screen_reader.py <places>, where <places> holds the form's control places as
tavrel_form_places prints them. Each control is found by where it lies in the window, then its
role and name are checked, the decimal places box's caption as its label, and that no picture is
read; text typed into the input box through xdotool must come out in the result box, and the
link's action must put the about text in front of the input as one undo step. Every wait polls
with a timeout. Exits 0 when everything reads as it should.
"""
import subprocess
import sys
import time

import pyatspi

TIMEOUT = 30.0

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
        time.sleep(0.1)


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
    subprocess.run(["xdotool", *arguments], check=True, timeout=TIMEOUT)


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
    xdotool("type", "--delay", "40", "3 apples + 4")
    if "result" in controls:
        try:
            poll(lambda: text_of(controls["result"]) == "3+4=7\n", "the result 3+4=7")
        except SystemExit:
            check(False, f"the result box reads {text_of(controls['result'])!r}, not '3+4=7\\n'")

    check_labels_and_pictures(frame, controls)
    if "link" in controls and "input" in controls:
        check_link_action(controls["link"], controls["input"])
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
