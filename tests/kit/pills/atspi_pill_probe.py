#!/usr/bin/python3
"""Reads, through AT-SPI, the radio buttons of one process and the role of each one's parent.
Prints one JSON object."""
import json
import sys

import pyatspi


def walk(node, out, depth=0):
    if node is None or depth > 40:
        return
    try:
        role = node.getRoleName()
    except Exception:
        return
    if role == "radio button":
        parent = node.parent
        out["radios"].append({
            "name": node.name,
            "checked": node.getState().contains(pyatspi.STATE_CHECKED),
            "parent": parent.name if parent is not None else None,
            "parentRole": parent.getRoleName() if parent is not None else None,
        })
    for i in range(node.childCount):
        walk(node.getChildAtIndex(i), out, depth + 1)


def main():
    pid = int(sys.argv[1])
    out = {"found": False, "radios": []}
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            out["found"] = True
            walk(app, out)
    print(json.dumps(out, ensure_ascii=False))


if __name__ == "__main__":
    main()
