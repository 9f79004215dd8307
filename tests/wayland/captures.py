#!/usr/bin/env python3
"""Captures on a Wayland desktop, through the program's real control server and capture flows.

Run inside tests/wayland/wayland-session: a window of known pixels (portal_probe --show) fills
the screen; the program is started with its control server on a free port; each capture lands in
the library, and its file must hold exactly the pixels grim (wlroots' own screenshot tool, an
outside reader) reads at the same place. The overlay's captures are driven as a person would:
the compositor's virtual pointer drags an area on the program's real full-screen overlay, its
virtual keyboard presses Escape; the hot-key actions run through `pictavo --action NAME`.

Usage: captures.py PICTAVO PORTAL_PROBE VIRTUAL_INPUT
Exits 0 when every case holds, else prints what went wrong and exits 1."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from control_client import Client, differing_pixels, end_processes, free_port  # noqa: E402
from look_grab import look_grab_folder  # noqa: E402

PROGRAM, PROBE, INPUT = sys.argv[1], sys.argv[2], sys.argv[3]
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


class Input:
    """The virtual pointer and keyboard: one line per step, answered once the compositor has it."""

    def __init__(self, size):
        self.p = subprocess.Popen([INPUT, size], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  text=True)
        self.ready = self.p.stdout.readline().strip() == "ready"

    def do(self, *lines):
        for line in lines:
            self.p.stdin.write(line + "\n")
            self.p.stdin.flush()
            answer = self.p.stdout.readline().strip()
            if answer != "ok":
                check(False, f"virtual input {line!r}: {answer!r}")
                return False
        return True

    def drag(self, x, y, w, h):
        # Pressed at one corner, moved through the middle, released at the opposite corner.
        return self.do(f"move {x} {y}", "press", f"move {x + w // 2} {y + h // 2}",
                       f"move {x + w} {y + h}", "release")


def full_screen_windows(pid):
    """The ids of the full-screen windows of process `pid` in sway's tree."""
    r = subprocess.run(["swaymsg", "-t", "get_tree", "-r"], capture_output=True, text=True)
    if r.returncode != 0:
        return []
    found, todo = [], [json.loads(r.stdout)]
    while todo:
        node = todo.pop()
        if node.get("pid") == pid and node.get("fullscreen_mode") and node.get("visible"):
            found.append(node["id"])
        todo += node.get("nodes", []) + node.get("floating_nodes", [])
    return found


def clipboard_holds(path, work):
    """Whether the clipboard offers the picture of `path` as PNG (read as another program would)."""
    pasted = os.path.join(work, "pasted.png")
    with open(pasted, "wb") as out:
        r = subprocess.run(["wl-paste", "--no-newline", "--type", "image/png"], stdout=out,
                           stderr=subprocess.PIPE, timeout=10)
    if r.returncode != 0:
        return f"wl-paste: {r.stderr.decode().strip()}"
    n = differing_pixels(path, pasted)
    return "" if n == 0 else f"{n} pixels differ"


def new_files(folder, before):
    """The files added to the folder since `before`; a save still being written shows as a
    hidden temporary file beside it until it is renamed into place, and is not one yet."""
    return sorted(n for n in set(os.listdir(folder)) - before if not n.startswith("."))


def main():
    work = tempfile.mkdtemp(prefix="pictavo-wayland-")
    home = os.path.join(work, "home")
    desktop = os.path.join(home, "Desktop")
    os.makedirs(desktop)
    config = os.path.join(home, ".config", "com.zantrel.Pictavo")
    os.makedirs(config)
    with open(os.path.join(config, "defaults.json"), "w") as f:
        # No card after a capture: on a tiling desktop it would take a share of the screen
        # from the window of known pixels between the capture and grim's read.
        json.dump({"playSounds": False, "onboardingCompleted": True, "selfTimerSeconds": 1,
                   "showOverlayAfterCapture": False}, f)
    procs = []
    try:
        size = os.environ.get("WAYLAND_SESSION_SIZE", "640x400")
        # The devices exist before the program starts: it binds them as it connects.
        pointer = Input(size)
        procs.append(pointer.p)
        check(pointer.ready, "the virtual pointer and keyboard are there")
        if not pointer.ready:
            return
        shown = [subprocess.Popen([PROBE, "--show"], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)]
        procs.append(shown[0])
        screen = os.path.join(work, "screen.png")
        # The window's top-left quarter is this red once the compositor shows it.
        if not wait_for(lambda: grim(screen) and pixel(screen, 5, 5) == "#E02020", 20,
                        "the window of known pixels"):
            return
        # What every capture must hold: the screen as the window shows it.
        shown_picture = os.path.join(work, "shown.png")
        shutil.copy(screen, shown_picture)

        def clean():
            return grim(screen) and differing_pixels(screen, shown_picture) == 0

        def calm():
            # A toast hidden by a newer one shows again once that one leaves; between the two
            # the screen can be clean for a frame, so clean twice, a while apart, counts.
            if not clean():
                return False
            time.sleep(0.6)
            return clean()

        def settled():
            # The program's notices of the capture before (a toast) have gone from the screen.
            return wait_for(calm, 30, "the screen to show only the window of known pixels")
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

        def same_as_shown(path, x, y, w, h, what):
            ref = os.path.join(work, "ref-" + what.replace(" ", "-") + ".png")
            subprocess.run(["convert", shown_picture, "-crop", f"{w}x{h}+{x}+{y}", "+repage",
                            ref], check=True)
            n = differing_pixels(ref, path)
            check(n == 0, f"{what}: its pixels equal grim's ({n} differ)")
            keep = look_grab_folder("captures") if n else None
            if keep:
                shutil.copy(ref, keep)
                shutil.copy(path, keep)

        # Areas across the quarters' borders and the checker row: an offset, a scale or a
        # swapped channel would show.
        for x, y, w, h in [(300, 180, 80, 60), (0, 0, 64, 16), (600, 380, 40, 20)]:
            settled()
            r = c.call({"cmd": "captureArea", "x": x, "y": y, "w": w, "h": h})
            ok = r.get("ok") is True and os.path.isfile(r.get("path", ""))
            check(ok, f"captureArea {x},{y} {w}x{h} lands in the library: {r}")
            if ok:
                check(os.path.dirname(r["path"]) == desktop,
                      "the capture is saved in the save folder")
                same_as_shown(r["path"], x, y, w, h, f"captureArea {x},{y} {w}x{h}")
                held = clipboard_holds(r["path"], work)
                check(not held, f"captureArea {x},{y} {w}x{h}: the clipboard holds it {held}")

        def action(name):
            r = subprocess.run([PROGRAM, "--action", name], env=env, capture_output=True,
                               text=True, timeout=60)
            check(r.returncode == 0, f"pictavo --action {name} runs: {r.stderr.strip()}")

        def overlay_up():
            return wait_for(lambda: len(full_screen_windows(app.pid)) > 0, 20,
                            "the selection overlay full screen")

        def overlay_gone():
            return wait_for(lambda: not full_screen_windows(app.pid), 20,
                            "the selection overlay to close")

        W, H = (int(v) for v in size.split("x"))

        def start_area():
            r = c.call({"cmd": "captureArea"})
            check(r == {"ok": True}, f"captureArea without a rectangle opens the overlay: {r}")

        def hide_known():
            # Behind the overlay the desktop shows its background from now on.
            shown[0].terminate()
            shown[0].wait(10)

        cases = [
            # what, how it starts, the area dragged, whether the screen changes under the
            # overlay, what lands
            ("area dragged on the overlay", start_area, (290, 170, 100, 70), False, True),
            ("timed area", lambda: action("CaptureTimer"), (10, 0, 50, 30), False, True),
            ("previous area", lambda: action("CapturePreviousArea"), None, False, True),
            ("full screen", lambda: action("CaptureFullscreen"), None, False, True),
            ("Escape on the overlay", start_area, None, False, False),
            # Frozen: the picture the overlay opened over, though the window went meanwhile.
            ("frozen area", start_area, (200, 100, 300, 220), True, True),
        ]
        last_area = None
        for what, begin, area, change, lands in cases:
            settled()
            before = set(os.listdir(desktop))
            begin()
            uses_overlay = area is not None or not lands
            if uses_overlay:
                if not overlay_up():
                    continue
                if change:
                    hide_known()
                if area:
                    pointer.drag(*area)
                    last_area = area
                else:
                    pointer.do("key Escape")
                overlay_gone()
            if not lands:
                # Nothing may land: the flow is told the cancel at once; a late file would
                # show before the next case's wait ends.
                check(new_files(desktop, before) == [], f"{what}: nothing lands")
                continue
            if not wait_for(lambda: new_files(desktop, before), 30, f"{what} to land"):
                continue
            added = new_files(desktop, before)
            check(len(added) == 1, f"{what}: one capture lands ({added})")
            path = os.path.join(desktop, added[0])
            x, y, w, h = area or (last_area if what == "previous area" else (0, 0, W, H))
            same_as_shown(path, x, y, w, h, what)
            held = clipboard_holds(path, work)
            check(not held, f"{what}: the clipboard holds it {held}")
    finally:
        end_processes(procs, work, failures, os.path.join(work, "out.log"))


main()
sys.exit(1 if failures else 0)
