#!/usr/bin/env python3
"""A new user's first five minutes, end to end, on an X server of the test's own.

Xvfb with Openbox (FirstFiveMinutesOpenbox.xml: the stock key bindings would hand Print to
scrot) and a tray host (trayer); the built program under a fresh HOME. Everything the user does
goes through the X server with xdotool:

  1. the program starts; the onboarding is clicked through to its end; Settings from the tray
     menu, the Shortcuts tab, Capture Area's row and Print make Print the area capture key
  2. Print starts an area capture; an area over a terminal is dragged; the quick-access card
     that appears is clicked and the editor opens on the capture
  3. the text tool is picked from the tool strip, one click places a text box and the text is
     typed into it; the select tool commits it
  4. the crop tool is picked and a rectangle dragged: the capture is cut to it and the window
     title shows the edited mark
  5. Alt+F4 through the window manager asks whether to save; "Save" is answered with Return
  6. the program is quit from the tray menu and started again; a blank canvas from the tray menu,
     then the History rail and the capture's row in the library open the capture anew

The control server on 127.0.0.1 is only read from (what a step left behind); the saved file is
read back with ImageMagick. Every step is grabbed to PNG: into PICTAVO_GRAB_DIR/FirstFiveMinutes
when PICTAVO_GRAB_DIR is set, else into a temporary folder that is kept, and named, only when a
step failed.

Usage: FirstFiveMinutes.py PICTAVO OPENBOX_RC
Exits 0 when every step holds, 1 when one fails (the rest are not tried), and prints
"SKIPPED: ..." with 0 when a tool it needs is missing."""
import base64
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from control_client import free_port  # noqa: E402
from look_grab import look_grab_folder  # noqa: E402

PROGRAM, OPENBOX_RC = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
# Short enough for the control server's summary to give it whole.
TEXT = "Hi Pictavo"
SCREEN = (1600, 1000)
# The terminal the capture is taken of: still, and coloured so that it is found in grabs.
TERM_BG = (0x20, 0x30, 0x40)


class StepFailed(Exception):
    pass


def check(cond, what):
    print(("ok   " if cond else "FAIL ") + what, flush=True)
    if not cond:
        raise StepFailed(what)


def wait_for(predicate, seconds, step=0.2):
    deadline = time.time() + seconds
    while True:
        value = predicate()
        if value or time.time() > deadline:
            return value
        time.sleep(step)


class Session:
    """The X server, the window manager, the tray, a session bus and the program's runs."""

    def __init__(self, home, grabs):
        self.home, self.grabs = home, grabs
        self.procs = []
        self.app = None
        self.port = free_port()
        self.grab_count = 0
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                                 "XDG_CACHE_HOME", "XAUTHORITY", "PICTAVO_CONTROL_PORT")}
        self.start_server()
        self.env.update(DISPLAY=self.display, HOME=home, QT_QPA_PLATFORM="xcb",
                        PICTAVO_CONTROL_PORT=str(self.port), PICTAVO_CONTROL_AUTH="off")
        bus = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1",
                              "--print-pid=1"], capture_output=True, text=True, env=self.env)
        lines = bus.stdout.split()
        self.env["DBUS_SESSION_BUS_ADDRESS"] = lines[0]
        self.bus_pid = int(lines[1])
        self.spawn(["openbox", "--config-file", OPENBOX_RC])
        self.spawn(["trayer", "--edge", "top", "--align", "right", "--widthtype", "request",
                    "--height", "24", "--transparent", "false", "--tint", "0x303030"])
        time.sleep(1)

    def start_server(self):
        """Xvfb on a free display number: one taken meanwhile by a parallel test makes Xvfb
        exit, and the next number is tried."""
        for i in range(30):
            n = 380 + (os.getpid() * 7 + i) % 600
            if os.path.exists(f"/tmp/.X11-unix/X{n}") or os.path.exists(f"/tmp/.X{n}-lock"):
                continue
            xvfb = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24",
                                     "-nolisten", "tcp", "-noreset", "-r"],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if wait_for(lambda: os.path.exists(f"/tmp/.X11-unix/X{n}") or xvfb.poll() is not None,
                        10) and xvfb.poll() is None:
                self.procs.append(xvfb)
                self.display = f":{n}"
                return
            xvfb.kill()
            xvfb.wait()
        raise RuntimeError("Xvfb did not start")

    def spawn(self, args, **kw):
        p = subprocess.Popen(args, env=self.env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, **kw)
        self.procs.append(p)
        return p

    def start_app(self, log_name):
        self.log = os.path.join(self.home, log_name)
        out = open(self.log, "w")
        self.app = subprocess.Popen([PROGRAM], env=self.env, stdout=out, stderr=subprocess.STDOUT)
        check(wait_for(lambda: "ControlServer listening on" in open(self.log).read(), 30),
              "the program starts and its control server listens")
        check(wait_for(lambda: self.tray_icon(), 10), "its icon is in the tray")

    def stop(self):
        if self.app and self.app.poll() is None:
            self.app.terminate()
            try:
                self.app.wait(10)
            except subprocess.TimeoutExpired:
                self.app.kill()
        for p in reversed(self.procs):
            p.terminate()
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()
        try:
            os.kill(self.bus_pid, 15)
        except (OSError, AttributeError):
            pass

    # The X side.
    def x(self, *args, check_rc=False):
        r = subprocess.run(list(args), env=self.env, capture_output=True, text=True, timeout=20)
        if check_rc and r.returncode != 0:
            raise StepFailed(f"{args[0]} failed: {r.stderr.strip()}")
        return r.stdout

    def xdo(self, *args):
        self.x("xdotool", *[str(a) for a in args], check_rc=True)

    def click(self, x, y, button=1):
        self.xdo("mousemove", int(x), int(y))
        time.sleep(0.25)
        self.xdo("click", button)

    def drag(self, start, end):
        self.xdo("mousemove", int(start[0]), int(start[1]))
        time.sleep(0.2)
        self.xdo("mousedown", 1)
        for f in (0.25, 0.5, 0.75, 1.0):
            time.sleep(0.12)
            self.xdo("mousemove", int(start[0] + (end[0] - start[0]) * f),
                     int(start[1] + (end[1] - start[1]) * f))
        time.sleep(0.3)
        self.xdo("mouseup", 1)

    def windows(self):
        """The program's mapped windows: id -> (x, y, w, h, title). Openbox reparents them, so
        the place is xwininfo's absolute one (xdotool's adds the frame twice)."""
        found = {}
        for w in self.x("xdotool", "search", "--onlyvisible", "--class", "pictavo").split():
            info = self.x("xwininfo", "-id", w)
            if "IsViewable" not in info:
                continue
            num = lambda key: int(re.search(key + r":\s+(-?\d+)", info).group(1))
            title = self.x("xprop", "-id", w, "_NET_WM_NAME")
            m = re.search(r'= "(.*)"', title)
            found[int(w)] = (num("Absolute upper-left X"), num("Absolute upper-left Y"),
                             num("Width"), num("Height"), m.group(1) if m else "")
        return found

    def tray_icon(self):
        for geo in self.windows().values():
            if geo[2] <= 32 and geo[3] <= 32 and geo[1] < 30:
                return geo
        return None

    def window_titled(self, pattern):
        for wid, geo in self.windows().items():
            if re.search(pattern, geo[4]) and geo[2] > 200:
                return wid, geo
        return None

    def grab(self, name, rect=None):
        self.grab_count += 1
        path = os.path.join(self.grabs, f"{self.grab_count:02d}-{name}.png")
        args = ["import", "-window", "root"]
        if rect:
            args += ["-crop", "%dx%d+%d+%d" % (rect[2], rect[3], rect[0], rect[1]), "+repage"]
        self.x(*args, path)
        return path

    # Where the tray menu's items are, from the menu's top ("first") or its bottom.
    MENU_ITEMS = {"first": 14, "blank canvas": 238, "settings": -76, "last": -8}

    def tray_menu(self, pick):
        """Opens the tray icon's menu with a right click and clicks one of MENU_ITEMS."""
        # A search that meets a window going away (the editor just closed) finds nothing: asked
        # again, it finds the icon.
        icon = wait_for(self.tray_icon, 5)
        check(icon is not None, "the tray icon is there")
        before = set(self.windows())
        self.click(icon[0] + icon[2] // 2, icon[1] + icon[3] // 2, button=3)
        menu = wait_for(lambda: [g for w, g in self.windows().items() if w not in before
                                 and g[3] > 200], 5)
        check(bool(menu), "a right click on the tray icon opens its menu")
        x, y, w, h, _ = menu[0]
        self.grab("tray-menu-" + pick.replace(" ", "-"), (x, y, w, h))
        offset = self.MENU_ITEMS[pick]
        self.click(x + 60, y + offset if offset > 0 else y + h + offset)

    # The control server, only read from.
    def ask(self, request):
        with socket.create_connection(("127.0.0.1", self.port), timeout=10) as s:
            s.sendall((json.dumps(request) + "\n").encode())
            buf = b""
            while b"\n" not in buf:
                chunk = s.recv(65536)
                if not chunk:
                    break
                buf += chunk
        return json.loads(buf.split(b"\n", 1)[0])


def read_ppm(path):
    """An image's width, height and RGB bytes, through ImageMagick's PPM."""
    data = subprocess.run(["convert", path, "ppm:-"], capture_output=True, check=True).stdout
    # Exactly one white space byte ends the header: the pixels may begin with such bytes too.
    m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+\d+\s", data)
    return int(m.group(1)), int(m.group(2)), data[m.end():]


def rows_of(path, match, min_share):
    """The rows of an image in which at least `min_share` of the pixels match."""
    w, h, px = read_ppm(path)
    rows = []
    for y in range(h):
        line = px[y * w * 3:(y + 1) * w * 3]
        n = sum(1 for x in range(0, w * 3, 3) if match(line[x], line[x + 1], line[x + 2]))
        if n >= w * min_share:
            rows.append(y)
    return rows


def count_pixels(path, match):
    px = read_ppm(path)[2]
    return sum(1 for i in range(0, len(px) - 2, 3) if match(px[i], px[i + 1], px[i + 2]))


def button_blue(r, g, b):
    return b > 200 and r < 60 and 90 < g < 170


def text_red(r, g, b):
    return r > 200 and g < 110 and b < 110


def onboarding(s):
    """Clicks the blue button of each onboarding page (Continue, at last Get Started)."""
    pages = 0
    for _ in range(8):
        found = wait_for(lambda: s.window_titled(r"^Pictavo$"), 10 if pages == 0 else 2)
        if not found:
            break
        wid, (x, y, w, h, _) = found
        time.sleep(0.6)  # the page's own animation
        shot = s.grab(f"onboarding-page{pages + 1}", (x, y, w, h))
        rows = rows_of(shot, button_blue, 0.4)
        check(bool(rows), f"onboarding page {pages + 1} has its blue button")
        s.click(x + w // 2, y + (rows[0] + rows[-1]) // 2)
        pages += 1
        time.sleep(0.8)
    check(pages >= 3, f"the onboarding walked {pages} pages")
    check(wait_for(lambda: not s.window_titled(r"^Pictavo$"), 5), "the onboarding closed")


def stored_shortcuts(config):
    with open(os.path.join(config, "defaults.json")) as f:
        stored = json.load(f).get("globalShortcuts", {}).get("$data")
    return json.loads(base64.b64decode(stored)) if stored else {}


def record_print_in_settings(s, config):
    """Settings from the tray menu, the Shortcuts tab, a click on Capture Area's row, Print."""
    s.tray_menu("settings")
    found = wait_for(lambda: s.window_titled(r"^Pictavo Settings$"), 10)
    check(bool(found), "Settings in the tray menu opens the settings window")
    wid, (x, y, w, h, _) = found
    time.sleep(0.8)
    s.click(x + 85, y + 121)  # the sidebar's Shortcuts
    time.sleep(1.0)
    s.grab("settings-shortcuts", (x, y, w, h))
    s.click(x + w - 70, y + 424)  # Capture Area's row, its keys at the right
    time.sleep(0.8)
    s.grab("settings-recording", (x, y, w, h))
    s.xdo("key", "Print")
    check(wait_for(lambda: stored_shortcuts(config).get("captureArea"), 5) ==
          {"keyCode": 0x1063, "modifiers": 0},
          f"the recorder stores Print alone for Capture Area: {stored_shortcuts(config)}")
    time.sleep(0.5)
    s.grab("settings-recorded", (x, y, w, h))
    s.xdo("key", "alt+F4")
    check(wait_for(lambda: wid not in s.windows(), 5), "the settings window closes")


def main():
    for tool in ("Xvfb", "openbox", "trayer", "xdotool", "xwininfo", "xprop", "import",
                 "identify", "convert", "xterm", "dbus-daemon"):
        if not shutil.which(tool):
            print(f"SKIPPED: {tool} is not installed")
            return 0
    home = tempfile.mkdtemp(prefix="pictavo-firstfive-")
    keep = look_grab_folder("FirstFiveMinutes")
    grabs = keep or tempfile.mkdtemp(prefix="pictavo-firstfive-grabs-")
    os.makedirs(grabs, exist_ok=True)
    os.makedirs(os.path.join(home, "Desktop"))
    config = os.path.join(home, ".config", "com.zantrel.Pictavo")
    os.makedirs(config)
    # No sound server on this display.
    with open(os.path.join(config, "defaults.json"), "w") as f:
        json.dump({"playSounds": False}, f)

    s = None
    failed = False
    try:
        s = Session(home, grabs)
        # 1. Start, and the onboarding.
        s.start_app("first-run.log")
        onboarding(s)
        s.grab("desktop-after-onboarding")
        record_print_in_settings(s, config)

        s.spawn(["xterm", "-T", "ffterm", "-geometry", "50x12+300+200", "-bg", "#203040",
                        "-fg", "#f0e060", "-e", "sh", "-c",
                        "printf 'first five minutes 0123456789\\n#%%&*@ ABCdef'; exec sleep 600"])
        check(wait_for(lambda: s.x("xdotool", "search", "--onlyvisible", "--name",
                                   "^ffterm$").strip(), 10), "the terminal to capture is on screen")
        time.sleep(0.8)

        # 2. Print, an area, the card, the editor.
        s.xdo("key", "Print")
        time.sleep(1.5)
        area = (310, 210, 720, 400)  # over the terminal and beyond its right edge
        s.xdo("mousemove", area[0], area[1])
        time.sleep(0.2)
        s.xdo("mousedown", 1)
        for f in (0.3, 0.6, 1.0):
            time.sleep(0.15)
            s.xdo("mousemove", area[0] + int((area[2] - area[0]) * f),
                  area[1] + int((area[3] - area[1]) * f))
        time.sleep(0.3)
        s.grab("area-being-dragged")
        s.xdo("mouseup", 1)
        card = wait_for(lambda: [g for g in s.windows().values()
                                 if g[0] < 200 and g[1] > SCREEN[1] // 2 and g[2] > 100], 10)
        check(bool(card), "the quick-access card appears at the lower left")
        cx, cy, cw, ch, _ = card[0]
        captured = wait_for(lambda: [f for f in os.listdir(os.path.join(home, "Desktop"))
                                     if f.endswith(".png")], 5)
        check(len(captured) == 1, f"the capture is saved in the save folder: {captured}")
        path = os.path.join(home, "Desktop", captured[0])
        w0, h0 = (int(v) for v in s.x("identify", "-format", "%w %h", path).split())
        check((w0, h0) == (area[2] - area[0], area[3] - area[1]),
              f"the capture has the dragged size: {w0}x{h0}")
        s.grab("card", (cx, cy, cw, ch))
        s.click(cx + cw // 2, cy + ch // 2 - 15)
        editor = wait_for(lambda: s.window_titled(r"Markup"), 10)
        check(bool(editor), "a click on the card opens the editor")
        time.sleep(1.2)
        wid, (ex, ey, ew, eh, title) = editor
        s.grab("editor-opened", (ex, ey, ew, eh))
        info = s.ask({"cmd": "currentFile"})
        check(info.get("path") == path and (info.get("pixelW"), info.get("pixelH")) == (w0, h0),
              f"the editor shows the capture: {info}")

        # The tool strip sits centred over the window's top bar.
        strip_y = ey + 27
        select_tool = (ex + ew // 2 - 198, strip_y)
        crop_tool = (ex + ew // 2 - 166, strip_y)
        text_tool = (ex + ew // 2 - 32, strip_y)

        # Where the capture lies on screen: the terminal's ground in the window's grab.
        shot = s.grab("editor-before-text", (ex, ey, ew, eh))
        ground = rows_of(shot, lambda r, g, b: (r, g, b) == TERM_BG, 0.2)
        check(len(ground) > 50, "the captured terminal shows on the canvas")
        top, bottom = ey + ground[0], ey + ground[-1]

        # 3. One click of the text tool, then typing.
        s.click(*text_tool)
        time.sleep(0.6)
        s.click(ex + ew // 2 + 20, bottom - 60)
        time.sleep(0.8)
        s.xdo("type", "--delay", 80, TEXT)
        time.sleep(0.5)
        s.grab("text-being-typed", (ex, ey, ew, eh))
        s.click(*select_tool)
        time.sleep(0.6)
        items = s.ask({"cmd": "annoSummary", "fields": ["text", "tool"]}).get("items", [])
        check(len(items) == 1 and items[0].get("tool") == "text" and
              items[0].get("text") == TEXT, f"one click placed a text holding what was typed: {items}")
        text_box = s.ask({"cmd": "annoSummary", "compact": True})["items"][0]
        s.grab("text-committed", (ex, ey, ew, eh))

        # 4. The crop tool and a rectangle over the terminal's part of the capture.
        s.click(*crop_tool)
        time.sleep(0.6)
        shot = s.grab("crop-tool", (ex, ey, ew, eh))
        # The terminal's columns on the canvas: the crop keeps them and drops the dark rest.
        w_, h_, px = read_ppm(shot)
        mid = (top + bottom) // 2 - ey
        cols = [x for x in range(w_) if tuple(px[(mid * w_ + x) * 3:(mid * w_ + x) * 3 + 3]) ==
                TERM_BG]
        check(len(cols) > 50, "the terminal's columns are found on the canvas")
        s.drag((ex + cols[0] + 2, top + 2), (ex + cols[-1] - 2, bottom - 2))
        time.sleep(1.0)
        info = wait_for(lambda: (lambda i: i if i.get("pixelW", w0) < w0 else None)(
            s.ask({"cmd": "currentFile"})), 5) or s.ask({"cmd": "currentFile"})
        s.grab("cropped", (ex, ey, ew, eh))
        cropped = (info.get("pixelW"), info.get("pixelH"))
        check(cropped[0] < w0 and cropped[1] <= h0 and cropped[0] > 100,
              f"the crop cut the capture: {w0}x{h0} -> {cropped[0]}x{cropped[1]}")
        check(info.get("unsaved") is True, f"the crop marks the document edited: {info}")
        # A listing taken while another window comes or goes can miss this one: asked again.
        title = wait_for(lambda: (lambda t: t if t.endswith("*") else "")(
            s.windows().get(wid, (0, 0, 0, 0, ""))[4]), 5) or \
            s.windows().get(wid, (0, 0, 0, 0, ""))[4]
        check(title.endswith("*"), f"the window title shows the edited mark: {title!r}")

        # 5. Close through the window manager: the question, answered Save.
        before = set(s.windows())
        s.xdo("key", "alt+F4")
        question = wait_for(lambda: [g for w, g in s.windows().items() if w not in before], 5)
        check(bool(question), "closing the edited capture asks first")
        qx, qy, qw, qh, _ = question[0]
        shot = s.grab("close-question", (qx, qy, qw, qh))
        s.xdo("key", "Return")
        check(wait_for(lambda: wid not in s.windows(), 5), "Save closes the editor")
        time.sleep(0.8)
        s.grab("after-close")
        sw, sh = (int(v) for v in s.x("identify", "-format", "%w %h", path).split())
        check((sw, sh) == cropped, f"the saved file has the cropped size: {sw}x{sh}")
        saved_copy = os.path.join(grabs, "saved-file.png")
        shutil.copy(path, saved_copy)
        red = count_pixels(path, text_red)
        check(red > 200, f"the saved file shows the text ({red} red pixels)")

        # 6. Quit from the tray, start again, reopen from the library.
        s.tray_menu("last")
        check(wait_for(lambda: s.app.poll() is not None, 10), "Quit in the tray menu ends the program")
        check(s.app.returncode == 0, f"the program ended cleanly: {s.app.returncode}")
        s.start_app("second-run.log")
        # An editor on something else first, so that the library's row is what opens the
        # capture: a blank canvas, its dialog taken as it comes.
        s.tray_menu("blank canvas")
        dialog = wait_for(lambda: s.window_titled(r"^New Canvas$"), 10)
        check(bool(dialog), "New Blank Canvas in the tray menu asks for the canvas")
        s.grab("new-canvas", dialog[1][:4])
        s.xdo("key", "Return")
        editor = wait_for(lambda: s.window_titled(r"Markup"), 10)
        check(bool(editor), "the new canvas opens in the editor")
        time.sleep(1.0)
        info = s.ask({"cmd": "currentFile"})
        check(info.get("kind") == "blank" and info.get("path") == "",
              f"the editor shows the blank canvas: {info}")
        wid, (ex, ey, ew, eh, title) = editor
        s.click(ex + 29, ey + 218)  # the rail's History
        time.sleep(1.5)
        shot = s.grab("library", (ex, ey, ew, eh))
        s.click(ex + 208, ey + 250)  # the capture's row, the only one
        info = wait_for(lambda: (lambda i: i if i.get("path") == path else None)(
            s.ask({"cmd": "currentFile"})), 10) or s.ask({"cmd": "currentFile"})
        time.sleep(0.8)
        s.grab("reopened", (ex, ey, ew, eh))
        check(info.get("path") == path, f"the library row opens the capture: {info}")
        check((info.get("pixelW"), info.get("pixelH")) == cropped,
              f"the reopened capture keeps the crop: {info}")
        check(info.get("unsaved") is False, "the reopened capture has no unsaved edits")
        items = s.ask({"cmd": "annoSummary", "fields": ["text", "tool"]}).get("items", [])
        check(len(items) == 1 and items[0].get("tool") == "text" and
              items[0].get("text") == TEXT, f"the reopened capture holds the text, editable: {items}")
        again = s.ask({"cmd": "annoSummary", "compact": True})["items"][0]
        check(abs(again["w"] - text_box["w"]) < 1 and abs(again["h"] - text_box["h"]) < 1,
              f"the text keeps its size: {text_box} -> {again}")
        title = wait_for(lambda: s.windows().get(wid, (0, 0, 0, 0, ""))[4], 5) or ""
        check(title != "" and not title.endswith("*"),
              f"the reopened window has no edited mark: {title!r}")
    except StepFailed:
        failed = True
        try:
            s.grab("failure")
        except Exception:
            pass
    finally:
        if s:
            s.stop()
        if failed:
            for log in ("first-run.log", "second-run.log"):
                p = os.path.join(home, log)
                if os.path.exists(p):
                    print(f"--- {log} (end)")
                    print(open(p, errors="replace").read()[-3000:])
        shutil.rmtree(home, ignore_errors=True)
    if keep or failed:
        print(f"grabs in {grabs}")
    else:
        shutil.rmtree(grabs, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
