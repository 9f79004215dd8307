#!/usr/bin/python3
"""Reads, through AT-SPI, what assistive technology sees of one process: every chip (page tab)
with its value and every check box with its state. Prints one JSON object."""
import json
import sys

import pyatspi


def walk(node, out, depth=0):
    if node is None or depth > 40:
        return
    try:
        role = node.getRoleName()
        name = node.name
    except Exception:
        return
    if role == "page tab":
        value = None
        try:
            value = node.queryValue().currentValue
        except NotImplementedError:
            pass
        out["chips"].append({"name": name, "value": value})
    elif role == "check box":
        states = node.getState()
        out["checkBoxes"].append({"name": name,
                                  "checked": states.contains(pyatspi.STATE_CHECKED)})
    for i in range(node.childCount):
        walk(node.getChildAtIndex(i), out, depth + 1)


def main():
    pid = int(sys.argv[1])
    desktop = pyatspi.Registry.getDesktop(0)
    out = {"found": False, "chips": [], "checkBoxes": []}
    for app in desktop:
        if app is not None and app.get_process_id() == pid:
            out["found"] = True
            walk(app, out)
    print(json.dumps(out, ensure_ascii=False))


if __name__ == "__main__":
    main()
