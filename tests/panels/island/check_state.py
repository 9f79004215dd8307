#!/usr/bin/python3
"""Reads one "widget.state" line on standard input, as the notch host would, with Python's own
JSON reader and Pillow, and exits 0 when it holds what the program promises: the nine actions in
order, no "tint" anywhere, items whose id is their path and that carry nothing else, a title for
the list, "locked" false, and a 32 x 32 PNG as the tab's icon.
Usage: check_state.py EXPECTED_ITEM_COUNT < line"""
import base64
import io
import json
import sys

from PIL import Image

ACTIONS = ["captureArea", "captureWindow", "record", "captureFullscreen", "capturePreviousArea",
           "scrollCapture", "captureTimer", "captureOCR", "recordGIF"]


def tints(value):
    if isinstance(value, dict):
        return ("tint" in value) + sum(tints(v) for v in value.values())
    if isinstance(value, list):
        return sum(tints(v) for v in value)
    return 0


def main():
    raw = sys.stdin.buffer.read()
    problems = []
    if raw.count(b"\n") > 1 or (raw.count(b"\n") == 1 and not raw.endswith(b"\n")):
        problems.append("more than one line")
    state = json.loads(raw)
    if state.get("v") != 1 or state.get("type") != "widget.state":
        problems.append("not a widget.state of version 1")
    if state.get("app") != "com.zantrel.Pictavo" or state.get("name") != "Pictavo":
        problems.append("app or name")
    ids = [a.get("id") for a in state.get("actions", [])]
    if ids != ACTIONS:
        problems.append("actions %s" % ids)
    for action in state.get("actions", []):
        if not all(isinstance(action.get(k), str) and action[k] for k in ("title", "symbol",
                                                                            "detail")):
            problems.append("action %s lacks a text" % action.get("id"))
    if tints(state):
        problems.append("a tint key")
    items = state.get("items")
    if not isinstance(items, list) or len(items) != int(sys.argv[1]):
        problems.append("items %r" % items)
    for item in items or []:
        if set(item) != {"id", "path"} or item["id"] != item["path"]:
            problems.append("item %r" % item)
    if not isinstance(state.get("itemsTitle"), str) or not state["itemsTitle"]:
        problems.append("itemsTitle")
    if state.get("locked") is not False:
        problems.append("locked %r" % state.get("locked"))
    tab = state.get("tab", {})
    if (tab.get("title"), tab.get("symbol"), tab.get("width"), tab.get("height")) != (
            "Pictavo", "camera.viewfinder", 640, 420):
        problems.append("tab %r" % {k: v for k, v in tab.items() if k != "icon"})
    icon = Image.open(io.BytesIO(base64.b64decode(tab.get("icon", ""), validate=True)))
    if icon.format != "PNG" or icon.size != (32, 32):
        problems.append("icon %s %s" % (icon.format, icon.size))
    extra = set(state) - {"v", "type", "app", "name", "actions", "items", "itemsTitle", "tab",
                          "locked"}
    if extra:
        problems.append("extra keys %s" % sorted(extra))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
