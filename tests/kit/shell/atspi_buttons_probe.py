#!/usr/bin/python3
"""Lists, through AT-SPI, the push buttons of one process in tree order: name, states and
actions. With a second argument, first runs the first action of the button of that name, as a
screen reader's "activate" does. Prints one JSON object."""
import json
import sys

import pyatspi


def actions_of(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return None, []
    return action, [action.getName(i) for i in range(action.nActions)]


def walk(node, out, press, depth=0):
    if node is None or depth > 40:
        return
    try:
        role = node.getRoleName()
        name = node.name
    except Exception:
        return
    if role == "push button":
        action, names = actions_of(node)
        states = node.getState()
        entry = {"name": name, "actions": names,
                 "enabled": states.contains(pyatspi.STATE_ENABLED),
                 "showing": states.contains(pyatspi.STATE_SHOWING)}
        if press is not None and name == press and action is not None and names:
            entry["pressed"] = bool(action.doAction(0))
            press = None
            out["pressedOne"] = True
        out["buttons"].append(entry)
    for i in range(node.childCount):
        walk(node.getChildAtIndex(i), out, None if out["pressedOne"] else press, depth + 1)


def main():
    pid = int(sys.argv[1])
    press = sys.argv[2] if len(sys.argv) > 2 else None
    out = {"found": False, "buttons": [], "pressedOne": False}
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            out["found"] = True
            walk(app, out, press)
    print(json.dumps(out, ensure_ascii=False))


if __name__ == "__main__":
    main()
