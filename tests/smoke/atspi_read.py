#!/usr/bin/python3
# Reads the running zub's window as a screen reader does, over AT-SPI, and checks what it gets.
#   atspi_read.py preview FILE     the preview's text, written to FILE
#   atspi_read.py change KEYS...   sends KEYS with xdotool and waits for the preview's
#                                  text-changed event; prints the new text's first changed line
#   atspi_read.py options          the options dialog: seven radio buttons of which one is
#                                  checked, the three path edits and Browse buttons by name
# Each fails (status 1, one line on stderr) when the tree does not hold what is looked for
# within its deadline.
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

DEADLINE = 20.0


def fail(what):
    print("atspi: FAIL: " + what, file=sys.stderr)
    sys.exit(1)


def zub():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == "zub":
            return app
    return None


def walk(node, depth=0):
    if node is None or depth > 30:
        return
    yield node
    for i in range(node.childCount):
        yield from walk(node.getChildAtIndex(i), depth + 1)


def find(pred, what):
    end = time.monotonic() + DEADLINE
    while time.monotonic() < end:
        app = zub()
        if app is not None:
            for node in walk(app):
                try:
                    if pred(node):
                        return node
                except Exception:
                    pass
        time.sleep(0.1)
    fail("no " + what + " in the accessibility tree")


def role(node):
    return node.getRoleName()


def preview():
    return find(lambda n: n.name == "Signature preview", "object named \"Signature preview\"")


def text_of(node):
    text = node.queryText()
    return text.getText(0, -1)


def cmd_preview(path):
    node = preview()
    if role(node) not in ("document frame", "text"):
        fail("the preview's role is " + role(node))
    if not node.getState().contains(pyatspi.STATE_READ_ONLY):
        fail("the preview is not read only")
    text = node.queryText()
    whole = text.getText(0, -1)
    if text.characterCount != len(whole):
        fail("the preview counts %d characters and gives %d" % (text.characterCount, len(whole)))
    # Lines to move by: the second line read from its start is the text's second line.
    lines = whole.split("\n")
    if len(lines) > 1:
        start = len(lines[0]) + 1
        line, a, b = text.getTextAtOffset(start, pyatspi.TEXT_BOUNDARY_LINE_START)
        if line.rstrip("\n") != lines[1] or a != start:
            fail("line 2 reads %r at %d, not %r" % (line, a, lines[1]))
    with open(path, "w", encoding="utf-8") as out:
        out.write(whole)


def cmd_change(keys):
    node = preview()
    before = text_of(node)
    seen = []

    def on_change(event):
        if event.source is not None and event.source.name == "Signature preview":
            seen.append(event)

    pyatspi.Registry.registerEventListener(on_change, "object:text-changed")
    subprocess.run(["xdotool", "key"] + keys, check=True)
    context = GLib.MainContext.default()
    end = time.monotonic() + DEADLINE
    while time.monotonic() < end and not any(e.type.endswith("insert") for e in seen):
        while context.pending():
            context.iteration(False)
        time.sleep(0.02)
    pyatspi.Registry.deregisterEventListener(on_change, "object:text-changed")
    inserted = [e for e in seen if e.type.endswith("insert")]
    if not inserted:
        fail("no text-changed:insert event from the preview after " + " ".join(keys))
    after = text_of(node)
    if after == before:
        fail("the preview's text did not change")
    # A reader speaks the change from where it begins: at the start of a line, never from the
    # middle of a frame.
    at = inserted[0].detail1
    if at > 0 and after[at - 1] != "\n":
        fail("the change begins in the middle of a line, at %d: %r" % (at, str(inserted[0].any_data)[:80]))
    print(str(inserted[0].any_data))


def cmd_options():
    dialog = find(lambda n: role(n) == "dialog" and n.name == "ZUB Configuration", "options dialog")
    nodes = list(walk(dialog))
    radios = [n for n in nodes if role(n) == "radio button"]
    if [r.name for r in radios] != ["PlusMinus Box", "Star Box", "Tilde Box", "Plate", "Raw", "2 Lines", "3 Lines"]:
        fail("the radio buttons are %r" % [r.name for r in radios])
    checked = [r.name for r in radios if r.getState().contains(pyatspi.STATE_CHECKED)]
    if len(checked) != 1:
        fail("checked radio buttons: %r" % checked)
    if [n.name for n in nodes if role(n) == "check box"] != ["AutoSpace"]:
        fail("the check boxes are %r" % [n.name for n in nodes if role(n) == "check box"])
    fields = [n for n in nodes if role(n) == "text"]
    names = [f.name for f in fields]
    if names[:3] != ["Address File", "Quotes File", "Signature File"]:
        fail("the text fields are named %r" % names)
    for field in fields[:3]:
        labels = [t.name for r in field.getRelationSet() if r.getRelationType() == pyatspi.RELATION_LABELLED_BY
                  for t in (r.getTarget(i) for i in range(r.getNTargets()))]
        if labels != [field.name]:
            fail("%s is labelled by %r" % (field.name, labels))
    buttons = [n.name for n in nodes if role(n) == "push button"]
    for name in ("Browse for the address file", "Browse for the quotes file", "Browse for the signature file"):
        if name not in buttons:
            fail("no button %r among %r" % (name, buttons))
    print("checked: " + checked[0])


def main():
    if len(sys.argv) < 2:
        fail("usage: atspi_read.py preview FILE | change KEYS... | options")
    what = sys.argv[1]
    if what == "preview" and len(sys.argv) == 3:
        cmd_preview(sys.argv[2])
    elif what == "change" and len(sys.argv) > 2:
        cmd_change(sys.argv[2:])
    elif what == "options":
        cmd_options()
    else:
        fail("usage: atspi_read.py preview FILE | change KEYS... | options")


main()
