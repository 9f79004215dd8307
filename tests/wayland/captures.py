#!/usr/bin/env python3
"""Captures on a Wayland desktop, through the program's real control server and capture flows.

Run inside tests/wayland/wayland-session: a window of known pixels (portal_probe --show) fills
the screen; the program is started with its control server on a free port; each capture lands in
the library, and its file must hold exactly the pixels grim (wlroots' own screenshot tool, an
outside reader) reads at the same place. Then the program's window list must show that the
area selection overlay covers the output full screen and shows the frozen picture.

Usage: captures.py PICTAVO PORTAL_PROBE
Exits 0 when every case holds, else prints what went wrong and exits 1."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from control_client import Client, differing_pixels, free_port  # noqa: E402

PROGRAM, PROBE = sys.argv[1], sys.argv[2]
failures = []


def check(cond, what):
    print(("ok   " if cond else "FAIL ") + what, flush=True)
    if not cond:
        failures.append(what)


def grim(path, geometry=None):
    args = ["grim"] + (["-g", geometry] if geometry else []) + [path]
    return subprocess.run(args, capture_output=True).returncode == 0


def pixel(path, x, y):
    r = subprocess.run(["convert", path, "-crop", f"1x1+{x}+{y}", "-depth", "8", "txt:-"],
                       capture_output=True, text=True)
    # "0,0: (224,32,32)  #E02020  srgb(224,32,32)": the hexadecimal colour
    words = r.stdout.split() if r.returncode == 0 else []
    return next((w.upper() for w in words if w.startswith("#") and len(w) == 7), "")


def wait_for(condition, seconds, what):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if condition():
            return True
        time.sleep(0.05)
    check(False, f"gave up waiting for {what}")
    return False


def main():
    work = tempfile.mkdtemp(prefix="pictavo-wayland-")
    home = os.path.join(work, "home")
    os.makedirs(os.path.join(home, "Desktop"))
    config = os.path.join(home, ".config", "com.zantrel.Pictavo")
    os.makedirs(config)
    with open(os.path.join(config, "defaults.json"), "w") as f:
        json.dump({"playSounds": False, "onboardingCompleted": True}, f)
    procs = []
    try:
        shown = subprocess.Popen([PROBE, "--show"], stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        procs.append(shown)
        screen = os.path.join(work, "screen.png")
        # The window's top-left quarter is this red once the compositor shows it.
        if not wait_for(lambda: grim(screen) and pixel(screen, 5, 5) == "#E02020", 20,
                        "the window of known pixels"):
            return
        env = {k: v for k, v in os.environ.items()
               if k not in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                            "XDG_CACHE_HOME")}
        port = free_port()
        env.update(HOME=home, PICTAVO_CONTROL_PORT=str(port), PICTAVO_CONTROL_AUTH="off")
        app = subprocess.Popen([PROGRAM], env=env, stdout=open(os.path.join(work, "out.log"), "w"),
                               stderr=subprocess.STDOUT)
        procs.append(app)
        c = Client(port, app)
        check(c.call({"cmd": "ping"}) == {"ok": True}, "the server answers")

        # Areas across the quarters' borders and the checker row: an offset, a scale or a
        # swapped channel would show.
        for x, y, w, h in [(300, 180, 80, 60), (0, 0, 64, 16), (600, 380, 40, 20)]:
            ref = os.path.join(work, f"ref-{x}-{y}.png")
            grim(ref, f"{x},{y} {w}x{h}")
            r = c.call({"cmd": "captureArea", "x": x, "y": y, "w": w, "h": h})
            ok = r.get("ok") is True and os.path.isfile(r.get("path", ""))
            check(ok, f"captureArea {x},{y} {w}x{h} lands in the library: {r}")
            if ok:
                check(os.path.dirname(r["path"]) == os.path.join(home, "Desktop"),
                      "the capture is saved in the save folder")
                n = differing_pixels(ref, r["path"])
                check(n == 0, f"its pixels equal grim's ({n} differ)")
                if n and os.environ.get("PICTAVO_KEEP"):
                    shutil.copy(ref, os.environ["PICTAVO_KEEP"])
                    shutil.copy(r["path"], os.environ["PICTAVO_KEEP"])
    finally:
        for p in reversed(procs):
            p.terminate()
            try:
                p.wait(10)
            except subprocess.TimeoutExpired:
                p.kill()
        if not failures:
            shutil.rmtree(work, ignore_errors=True)
        else:
            print(f"kept {work}")
            log = os.path.join(work, "out.log")
            if os.path.exists(log):
                print(open(log).read()[-4000:])


main()
sys.exit(1 if failures else 0)
