#!/usr/bin/env python3
"""The desktop's services on a Wayland session, as the program uses them after a capture: the file
manager shows the capture (org.freedesktop.FileManager1 on the session bus, answered here by a
file manager of this script's own), the capture's card is dragged onto another program's window,
which receives the file, and a library folder deleted over the control server lands in the
freedesktop Trash with the record that restores it.

Run inside tests/wayland/wayland-session.
Usage: desktop_services.py PICTAVO DROP_TARGET VIRTUAL_INPUT
Exits 0 when every step holds, else says what went wrong and exits 1. SKIPPED where python3-dbus
or python3-gi is missing."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from control_client import Client, differing_pixels, end_processes, free_port  # noqa: E402
from look_grab import look_grab_folder  # noqa: E402

failures = []


def check(cond, what):
    print(("ok   " if cond else "FAIL ") + what, flush=True)
    if not cond:
        failures.append(what)


def wait_for(condition, seconds, what):
    deadline = time.time() + seconds
    while time.time() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    check(False, f"gave up waiting for {what}")
    return None


def file_manager(log):
    """Answers ShowItems on the session bus, writing each call's URIs to `log` as a JSON line."""
    try:
        import dbus
        import dbus.service
        from dbus.mainloop.glib import DBusGMainLoop
        from gi.repository import GLib
    except ImportError:
        return 3

    class FileManager(dbus.service.Object):
        @dbus.service.method("org.freedesktop.FileManager1", in_signature="ass")
        def ShowItems(self, uris, startup_id):
            with open(log, "a") as f:
                f.write(json.dumps([str(u) for u in uris]) + "\n")

    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName("org.freedesktop.FileManager1", bus)  # noqa: F841
    FileManager(bus, "/org/freedesktop/FileManager1")
    print("ready", flush=True)
    GLib.MainLoop().run()
    return 0


def windows_of(pid):
    """(name, rect) of every window of process `pid` in sway's tree."""
    r = subprocess.run(["swaymsg", "-t", "get_tree", "-r"], capture_output=True, text=True)
    if r.returncode != 0:
        return []
    found, todo = [], [json.loads(r.stdout)]
    while todo:
        node = todo.pop()
        if node.get("pid") == pid and node.get("visible"):
            found.append((node.get("name") or "", node["rect"]))
        todo += node.get("nodes", []) + node.get("floating_nodes", [])
    return found


class Input:
    """The virtual pointer and keyboard: one line per step, answered once the compositor has it."""

    def __init__(self, program, size):
        self.p = subprocess.Popen([program, size], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  text=True)
        self.ready = self.p.stdout.readline().strip() == "ready"

    def do(self, *lines):
        for line in lines:
            if line.startswith("sleep "):
                time.sleep(float(line.split()[1]))
                continue
            self.p.stdin.write(line + "\n")
            self.p.stdin.flush()
            answer = self.p.stdout.readline().strip()
            if answer != "ok":
                check(False, f"virtual input {line!r}: {answer!r}")
                return False
        return True


def main(program, drop_target, virtual_input):
    work = tempfile.mkdtemp(prefix="pictavo-services-")
    home = os.path.join(work, "home")
    desktop = os.path.join(home, "Desktop")
    os.makedirs(desktop)
    config = os.path.join(home, ".config", "com.zantrel.Pictavo")
    os.makedirs(config)
    with open(os.path.join(config, "defaults.json"), "w") as f:
        json.dump({"playSounds": False, "onboardingCompleted": True, "languageCode": "en",
                   "revealFolderAfterCapture": True, "showOverlayAfterCapture": True}, f)
    procs = []
    try:
        shown_log = os.path.join(work, "shown.jsonl")
        manager = subprocess.Popen([sys.executable, os.path.abspath(__file__), "--file-manager",
                                    shown_log], stdout=subprocess.PIPE, text=True)
        procs.append(manager)
        if manager.stdout.readline().strip() != "ready":
            if manager.wait(10) == 3:
                print("SKIPPED: needs python3-dbus and python3-gi")
                return
            check(False, "the test's file manager is on the bus")
            return
        size = os.environ.get("WAYLAND_SESSION_SIZE", "800x600")
        pointer = Input(virtual_input, size)
        procs.append(pointer.p)
        check(pointer.ready, "the virtual pointer and keyboard are there")
        target = subprocess.Popen([drop_target], stdout=subprocess.PIPE, text=True)
        procs.append(target)
        check(target.stdout.readline().strip() == "ready", "the other program's window shows")
        # Its later lines are read as they come, so that a drop that never comes is waited for
        # with a deadline.
        dropped = []
        threading.Thread(target=lambda: dropped.extend(line.strip() for line in target.stdout),
                         daemon=True).start()

        env = {k: v for k, v in os.environ.items()
               if k not in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                            "XDG_CACHE_HOME")}
        port = free_port()
        env.update(HOME=home, PICTAVO_CONTROL_PORT=str(port), PICTAVO_CONTROL_AUTH="off")
        if os.environ.get("PICTAVO_WAYLAND_DEBUG"):
            env["WAYLAND_DEBUG"] = "1"
        app = subprocess.Popen([program], env=env,
                               stdout=open(os.path.join(work, "out.log"), "w"),
                               stderr=subprocess.STDOUT)
        procs.append(app)
        c = Client(port, app)
        check(c.call({"cmd": "ping"}) == {"ok": True}, "the server answers")

        # The capture is shown in the file manager, as the setting asks.
        r = c.call({"cmd": "captureArea", "x": 20, "y": 20, "w": 160, "h": 100})
        path = r.get("path", "")
        check(r.get("ok") is True and os.path.isfile(path), f"the capture lands: {r}")
        uri = "file://" + urllib.parse.quote(path)
        shown = wait_for(lambda: os.path.exists(shown_log) and open(shown_log).read(), 15,
                         "the file manager to be asked")
        if shown:
            calls = [json.loads(line) for line in shown.splitlines()]
            check(calls == [[uri]], f"the file manager shows the capture alone: {calls}")

        # The card, dragged from its picture onto the other program's window, gives it the file.
        card = wait_for(lambda: [w for w in windows_of(app.pid) if w[1]["width"] < 600], 15,
                        "the capture's card")
        targets = windows_of(target.pid)
        print(f"card {card}, target {targets}", flush=True)
        keep = look_grab_folder("desktop_services")
        if keep:
            subprocess.run(["grim", os.path.join(keep, "card.png")])
        if card and targets:
            rect, dest = card[0][1], targets[0][1]
            # The card's picture: its panel sits at the window's top-left corner.
            x, y = rect["x"] + 110, rect["y"] + 69
            # A point of the other window outside the card, which a tiling desktop floats over
            # it.
            tx, ty = dest["x"] + 40, dest["y"] + 40
            if rect["x"] <= tx < rect["x"] + rect["width"] and rect["y"] <= ty < rect["y"] + rect["height"]:
                tx, ty = dest["x"] + dest["width"] - 40, dest["y"] + dest["height"] - 40
            steps = [f"move {x + (tx - x) * k // 10} {y + (ty - y) * k // 10}" for k in
                     range(1, 11)]
            pointer.do(f"move {x} {y}", "sleep 0.3", "press", "sleep 0.2",
                       *[s for step in steps for s in (step, "sleep 0.05")], "sleep 0.4",
                       "release")
            if keep:
                subprocess.run(["grim", os.path.join(keep, "drag.png")])
            wait_for(lambda: dropped, 10, "the drop")
            # The card hands over a copy of the capture made for the drop.
            got = [urllib.parse.unquote(line[len("dropped file://"):]) for line in dropped
                   if line.startswith("dropped file://")]
            check(len(got) == 1 and len(dropped) == 1, f"one file is dropped: {dropped}")
            if got:
                n = differing_pixels(got[0], path) if os.path.isfile(got[0]) else -1
                check(n == 0, f"the other program receives the capture's picture ({n} differ)")
            check(wait_for(lambda: not windows_of(app.pid), 10, "the card to leave") is not None,
                  "the card leaves after the drop")

        # A library folder deleted over the control server goes to the Trash, restorable.
        c.call({"cmd": "dirCreate", "path": "Old shots"})
        os.makedirs(os.path.join(desktop, "Old shots"), exist_ok=True)
        with open(os.path.join(desktop, "Old shots", "a.png"), "wb") as f:
            f.write(b"x")
        r = c.call({"cmd": "dirDelete", "path": "Old shots"})
        check(r.get("ok") is True, f"the folder is deleted: {r}")
        trash = os.path.join(home, ".local", "share", "Trash")
        check(os.path.isfile(os.path.join(trash, "files", "Old shots", "a.png")),
              "the folder and its file are in the Trash")
        info = os.path.join(trash, "info", "Old shots.trashinfo")
        record = open(info).read() if os.path.isfile(info) else ""
        paths = [urllib.parse.unquote(line[5:]) for line in record.splitlines()
                 if line.startswith("Path=")]
        check(paths == [os.path.join(desktop, "Old shots")],
              f"its record names where it was: {record!r}")
    finally:
        keep = look_grab_folder("desktop_services") if failures else None
        if keep:
            shutil.copy(os.path.join(work, "out.log"), keep)
        end_processes(procs, work, failures, os.path.join(work, "out.log"))


if len(sys.argv) == 3 and sys.argv[1] == "--file-manager":
    sys.exit(file_manager(sys.argv[2]))
main(*sys.argv[1:4])
sys.exit(1 if failures else 0)
