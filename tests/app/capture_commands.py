#!/usr/bin/env python3
"""The capture and blank-canvas commands over the program's real control server, on an X server.

Each capture is checked against ImageMagick's own grab of the same pixels (`import`): the file a
captureArea or captureWindow reply names must hold exactly those pixels. A blank canvas opens at
the size asked and sizes outside 1..16384 are refused; a save into a folder that does not exist
fails without creating it.

Usage: capture_commands.py PICTAVO    (needs DISPLAY, xterm, xdotool and ImageMagick)
Exits 0 when every case holds, else prints what went wrong and exits 1."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from control_client import Client, free_port  # noqa: E402
from look_grab import look_grab_folder  # noqa: E402

PROGRAM = sys.argv[1]
failures = []


def check(cond, what):
    print(("ok   " if cond else "FAIL ") + what)
    if not cond:
        failures.append(what)


def wait_for(predicate, seconds):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if predicate():
            return True
        time.sleep(0.1)
    return predicate()


def visible_windows(name):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name],
                           capture_output=True, text=True)
    return found.stdout.split()


def fresh_home(home, settings):
    """A HOME for one start of the program: its Desktop, and `settings` as its stored defaults."""
    os.makedirs(os.path.join(home, "Desktop"))
    config = os.path.join(home, ".config", "com.zantrel.Pictavo")
    os.makedirs(config)
    with open(os.path.join(config, "defaults.json"), "w") as f:
        json.dump(settings, f)


def start_program(program, home, log, extra_env=None):
    """Starts `program` with `home` (see fresh_home) and its control server on a free port
    without a token; answers the process and a client connected to the server."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME")}
    port = free_port()
    env.update(HOME=home, PICTAVO_CONTROL_PORT=str(port), PICTAVO_CONTROL_AUTH="off")
    env.update(extra_env or {})
    app = subprocess.Popen([program], env=env, stdout=open(log, "w"), stderr=subprocess.STDOUT)
    return app, Client(port)


def stop_program(app, work):
    """Stops the program (when it started) and removes `work`, kept when a case failed."""
    if app:
        app.terminate()
        try:
            app.wait(10)
        except subprocess.TimeoutExpired:
            app.kill()
    if not failures:
        shutil.rmtree(work, ignore_errors=True)
    else:
        print(f"kept {work}")


def differing_pixels(a, b):
    """Pixels that differ between two images of one size (ImageMagick's AE); -1 when the sizes
    differ or a file cannot be read."""
    r = subprocess.run(["compare", "-metric", "AE", a, b, "null:"], capture_output=True, text=True)
    try:
        return int(float(r.stderr.split()[0]))
    except (ValueError, IndexError):
        return -1


def size_of(path):
    r = subprocess.run(["identify", "-format", "%wx%h", path], capture_output=True, text=True)
    return r.stdout.strip()


def main():
    home = tempfile.mkdtemp(prefix="pictavo-capcmd-")
    os.makedirs(os.path.join(home, "Desktop"))
    config = os.path.join(home, ".config", "com.zantrel.Pictavo")
    os.makedirs(config)
    # No sound, no clipboard copy and no welcome window over the xterm.
    with open(os.path.join(config, "defaults.json"), "w") as f:
        json.dump({"playSounds": False, "copyAfterCapture": False, "onboardingCompleted": True}, f)
    env = {k: v for k, v in os.environ.items()
           if k not in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME")}
    port = free_port()
    env.update(HOME=home, QT_QPA_PLATFORM="xcb", PICTAVO_CONTROL_PORT=str(port),
               PICTAVO_CONTROL_AUTH="off")
    procs = []
    try:
        # A window with still, varied pixels: coloured text on a coloured ground, no cursor blink.
        term = subprocess.Popen(
            ["xterm", "-T", "capterm", "-geometry", "40x8+400+300", "-bg", "#203040", "-fg",
             "#f0e060", "-e", "sh", "-c", "printf 'capture me 0123456789\\n#%%&*@ ABCdef'; "
             "exec sleep 300"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        procs.append(term)
        found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                                "^capterm$"], capture_output=True, text=True, timeout=20)
        window = int(found.stdout.split()[0])
        out = open(os.path.join(home, "out.log"), "w")
        app = subprocess.Popen([PROGRAM], env=env, stdout=out, stderr=subprocess.STDOUT)
        procs.append(app)
        c = Client(port)
        check(c.call({"cmd": "ping"}, 30) == {"ok": True}, "the server answers")
        time.sleep(1.5)  # the first windows of the start settle

        # An area given as X gives it: the saved file holds what import grabs there.
        area = {"x": 410, "y": 310, "w": 180, "h": 60}
        ref = os.path.join(home, "ref-area.png")
        subprocess.run(["import", "-window", "root", "-crop", "180x60+410+310", "+repage", ref],
                       check=True)
        r = c.call({"cmd": "captureArea", **area})
        check(r.get("ok") is True and os.path.isfile(r.get("path", "")),
              f"captureArea with a rectangle replies with the saved file: {r}")
        if r.get("path"):
            check(os.path.dirname(r["path"]) == os.path.join(home, "Desktop"),
                  "the capture is saved in the save folder")
            check((r.get("width"), r.get("height")) == (180, 60), "the reply gives its pixel size")
            n = differing_pixels(ref, r["path"])
            check(n == 0, f"the area's pixels equal import's ({n} differ)")
            keep = look_grab_folder("capture_commands") if n else None
            if keep:
                shutil.copy(ref, os.path.join(keep, "ref-area.png"))
                shutil.copy(r["path"], os.path.join(keep, "got-area.png"))
                subprocess.run(["import", "-window", "root", os.path.join(keep, "screen.png")])

        # A window by its X id: the file holds what import grabs of that window.
        ref = os.path.join(home, "ref-window.png")
        subprocess.run(["import", "-window", str(window), ref], check=True)
        r = c.call({"cmd": "captureWindow", "windowId": window})
        check(r.get("ok") is True and os.path.isfile(r.get("path", "")),
              f"captureWindow of the xterm replies with the saved file: {r}")
        if r.get("path"):
            check(size_of(r["path"]) == size_of(ref), f"the window's size: {size_of(r['path'])}")
            n = differing_pixels(ref, r["path"])
            check(n == 0, f"the window's pixels equal import's ({n} differ)")
            keep = look_grab_folder("capture_commands") if n else None
            if keep:
                shutil.copy(ref, os.path.join(keep, "ref-window.png"))
                shutil.copy(r["path"], os.path.join(keep, "got-window.png"))
                subprocess.run(["import", "-window", "root", os.path.join(keep, "screen.png")])
        check(c.call({"cmd": "captureWindow", "windowId": 1}) ==
              {"ok": False, "error": "window not found"}, "an id no window has is refused")

        refusals = [
            ({"cmd": "captureArea", "x": 10, "y": 10}, "bad args"),
            ({"cmd": "captureArea", "x": 0, "y": 0, "w": 0, "h": 10}, "bad args"),
            ({"cmd": "captureWindow", "windowId": "x"}, "bad args"),
            ({"cmd": "newBlankCanvas", "w": 0, "h": 300},
             "w: expected a number within 1..16384 (got 0)"),
            ({"cmd": "newBlank", "w": 400, "h": 100000},
             "h: expected a number within 1..16384 (got 100000)"),
            ({"cmd": "newBlankCanvas", "w": 400}, "bad args"),
        ]
        editors = c.call({"cmd": "editorCount"})["count"]
        for request, error in refusals:
            r = c.call(request)
            check(r == {"ok": False, "error": error}, f"{request} is refused: {r}")
        check(c.call({"cmd": "editorCount"})["count"] == editors, "a refusal opens no editor")

        # A canvas of the size asked, without the dialog.
        r = c.call({"cmd": "newBlankCanvas", "w": 320, "h": 200})
        check(r == {"ok": True, "width": 320, "height": 200}, f"newBlankCanvas 320x200: {r}")
        info = c.call({"cmd": "currentFile"})
        check((info.get("pixelW"), info.get("pixelH")) == (320, 200),
              f"the editor shows a 320x200 canvas: {info}")

        # A save into a folder that is not there fails and makes no folder.
        missing = os.path.join(home, "no-such-folder")
        r = c.call({"cmd": "export", "path": os.path.join(missing, "out.png")})
        check(r.get("ok") is False, f"an export into a missing folder fails: {r}")
        check(not os.path.exists(missing), "the missing folder is not created")
        r = c.call({"cmd": "export", "path": os.path.join(home, "out.png")})
        check(r.get("ok") is True and os.path.isfile(os.path.join(home, "out.png")),
              f"an export into an existing folder is written: {r}")

        # The dialog and the overlay wait for a person; their replies do not.
        editors = c.call({"cmd": "editorCount"})["count"]
        started = time.time()
        r = c.call({"cmd": "newBlankCanvas"}, 10)
        check(r == {"ok": True} and time.time() - started < 5,
              f"newBlankCanvas answers while its dialog is open: {r}")
        found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                                "キャンバス|[Cc]anvas"], capture_output=True, text=True, timeout=20)
        check(found.returncode == 0, "the new-canvas dialog is shown")
        if found.returncode == 0:
            # The first window of that name to show may be replaced while the dialog settles
            # (its window id then no longer exists): the key goes to the one shown now.
            def escape_sent():
                for window in visible_windows("キャンバス|[Cc]anvas"):
                    focused = subprocess.run(["xdotool", "windowfocus", "--sync", window],
                                             capture_output=True, timeout=5).returncode == 0
                    if focused and subprocess.run(["xdotool", "key", "Escape"],
                                                  capture_output=True).returncode == 0:
                        return True
                return False
            check(wait_for(escape_sent, 10), "Escape reaches the dialog")
            check(wait_for(lambda: not visible_windows("キャンバス|[Cc]anvas"), 10),
                  "Escape closes the dialog")
        check(c.call({"cmd": "editorCount"})["count"] == editors, "a cancelled dialog opens nothing")

        started = time.time()
        r = c.call({"cmd": "captureArea"}, 10)
        check(r == {"ok": True} and time.time() - started < 5,
              f"captureArea answers while its overlay is up: {r}")
        # While the overlay is up another capture is refused; Escape takes it away.
        check(wait_for(lambda: c.call({"cmd": "captureArea"}, 10).get("error") ==
                       "a capture or a recording is already in progress", 10),
              "a second capture is refused while the overlay is up")
        subprocess.run(["xdotool", "key", "Escape"], check=True)
        check(wait_for(lambda: c.call({"cmd": "captureArea", **area}).get("ok") is True, 20),
              "after Escape a capture starts again")

        # The panels a command opens wait for a person as well: each command answers while its
        # panel is still up (a reply held until the panel closes times out here).
        picture = os.path.join(home, "panel-source.png")
        subprocess.run(["convert", "-size", "240x160", "xc:#336699", picture], check=True)
        panels = [
            # (request, the reply expected, the title of the window it shows, or None)
            ({"cmd": "openSettings", "tab": 1},
             lambda r: r.get("ok") is True and isinstance(r.get("tab"), str),
             "Pictavo (Settings|設定)"),
            ({"cmd": "showPanel", "path": picture}, lambda r: r == {"ok": True}, None),
            ({"cmd": "shakeMenu", "mode": "show"},
             lambda r: r == {"ok": True, "visible": True}, "^Pictavo HUD$"),
            ({"cmd": "reviewPanel", "path": picture,
              "items": [{"x": 40, "y": 30, "heading": "One", "body": "the first point"}]},
             lambda r: r.get("ok") is True, None),
        ]
        for request, expected, title in panels:
            started = time.time()
            try:
                r = c.call(request, 10)
            except OSError as e:
                r = {"no reply": str(e)}
            took = time.time() - started
            check(expected(r) and took < 5,
                  f"{request['cmd']} answers at once ({took:.1f} s) with its panel up: {r}")
            if title:
                check(wait_for(lambda: bool(visible_windows(title)), 10),
                      f"{request['cmd']} shows its window")
        check(c.call({"cmd": "shakeMenu", "mode": "hide"}, 10) == {"ok": True, "visible": False},
              "the radial menu is taken away again")
        check(c.call({"cmd": "ping"}, 10) == {"ok": True}, "the server still answers")
    finally:
        for p in reversed(procs):
            p.terminate()
            try:
                p.wait(10)
            except subprocess.TimeoutExpired:
                p.kill()
        if failures:
            print(open(os.path.join(home, "out.log")).read()[-4000:])
        shutil.rmtree(home, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
