#!/usr/bin/env python3
"""The quick-access card on a tiling Wayland desktop: sway floats it rather than tiling it.

Run inside tests/wayland/wayland-session: the program is started with its control server on a
free port, an area capture shows the card, and sway's tree must hold the program's one window
among its floating windows, at the card's size, while no tiled window of the program takes a
share of the screen."""
import json
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from control_client import Client, free_port  # noqa: E402

PROGRAM = sys.argv[1]
failures = []


def check(ok, what):
    print(("ok: " if ok else "FAIL: ") + what, flush=True)
    if not ok:
        failures.append(what)


def windows(node, floating=False):
    """(floating, app_id, rect) of every window in sway's tree."""
    if node.get("pid") and not node.get("nodes") and not node.get("floating_nodes"):
        yield floating, node.get("app_id"), node.get("rect")
    for child in node.get("nodes", []):
        yield from windows(child, floating)
    for child in node.get("floating_nodes", []):
        yield from windows(child, True)


def ours():
    tree = json.loads(subprocess.run(["swaymsg", "-t", "get_tree"], capture_output=True,
                                     text=True, check=True).stdout)
    return [w for w in windows(tree) if w[1] and "Pictavo" in w[1]]


def main():
    work = tempfile.mkdtemp(prefix="pictavo-card-")
    home = os.path.join(work, "home")
    os.makedirs(os.path.join(home, "Desktop"))
    config = os.path.join(home, ".config", "com.zantrel.Pictavo")
    os.makedirs(config)
    with open(os.path.join(config, "defaults.json"), "w") as f:
        json.dump({"playSounds": False, "onboardingCompleted": True,
                   "showOverlayAfterCapture": True}, f)
    env = {k: v for k, v in os.environ.items()
           if k not in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME")}
    port = free_port()
    env.update(HOME=home, PICTAVO_CONTROL_PORT=str(port), PICTAVO_CONTROL_AUTH="off")
    app = subprocess.Popen([PROGRAM], env=env, stdout=open(os.path.join(work, "out.log"), "w"),
                           stderr=subprocess.STDOUT)
    try:
        c = Client(port, app)
        r = c.call({"cmd": "captureArea", "x": 10, "y": 10, "w": 200, "h": 120})
        check(r.get("ok") is True, f"the area capture lands: {r}")
        deadline = time.time() + 20
        shown = []
        while time.time() < deadline and not shown:
            shown = ours()
            time.sleep(0.2)
        check(len(shown) == 1, f"one window of the program is shown: {shown}")
        if shown:
            floating, _, rect = shown[0]
            check(floating, f"sway floats the card: {shown[0]}")
            # The card keeps its own size; a tiled window would fill the output.
            check(rect["width"] < 400 and rect["height"] < 300, f"the card keeps its size: {rect}")
    finally:
        app.terminate()
        try:
            app.wait(10)
        except subprocess.TimeoutExpired:
            app.kill()
    print("FAILED" if failures else "PASSED")
    sys.exit(1 if failures else 0)


main()
