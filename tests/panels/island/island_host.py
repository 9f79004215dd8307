#!/usr/bin/python3
"""The started program beside a stand-in for the notch host: the host listens on
$XDG_DATA_HOME/Lumbra/bridge.sock before the program starts, and the program must connect and
declare itself ("widget.state") within 7 s of its start; it then follows the host's language and
takes a command, and says nothing about the bridge on its output. Its notch tab shows at the
frame the host names, Escape closes it with exactly one "widget.tabDismissed", a hide from the
host closes it without one, and a click into another program's window closes it with one.
Usage: island_host.py PICTAVO   (needs an X display; a private session bus is started)"""
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "support"))
from look_grab import look_grab_folder  # noqa: E402


def fail(message, out=""):
    print("FAIL " + message)
    if out:
        print(out)
    return 1


def read_line(conn, buffered, deadline):
    while b"\n" not in buffered[0]:
        conn.settimeout(max(0.05, deadline - time.monotonic()))
        try:
            chunk = conn.recv(65536)
        except socket.timeout:
            return None
        if not chunk:
            return None
        buffered[0] += chunk
    line, _, rest = buffered[0].partition(b"\n")
    buffered[0] = rest
    return json.loads(line)


def tab_frame():
    """The notch tab's frame as xwininfo sees it; None while it is not mapped."""
    info = subprocess.run(["xwininfo", "-name", "Pictavo notch tab"], capture_output=True,
                          text=True).stdout
    if "IsViewable" not in info:
        return None
    field = {}
    for line in info.splitlines():
        key, _, value = line.strip().partition(":")
        field[key] = value.strip()
    return [int(field["Absolute upper-left X"]), int(field["Absolute upper-left Y"]),
            int(field["Width"]), int(field["Height"])]


def wait_for(predicate, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(0.1)
    return predicate()


def dismissals(conn, buffered, seconds):
    """How many "widget.tabDismissed" lines arrive within the seconds (declarations skipped)."""
    count = 0
    deadline = time.monotonic() + seconds
    while True:
        message = read_line(conn, buffered, deadline)
        if message is None:
            return count
        if message.get("type") == "widget.tabDismissed":
            count += 1


# Another program's window that takes the keyboard when clicked, as a click-to-focus window
# manager would give it (the test display has none).
OTHER_WINDOW = """
import tkinter
root = tkinter.Tk()
root.title("notch other")
root.geometry("300x200+900+500")
root.bind("<Button-1>", lambda event: root.focus_force())
root.mainloop()
"""


def root_size():
    info = subprocess.run(["xwininfo", "-root"], capture_output=True, text=True).stdout
    field = {}
    for line in info.splitlines():
        key, _, value = line.strip().partition(":")
        field[key] = value.strip()
    return [int(field["Width"]), int(field["Height"])]


def resident_mib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) // 1024
    return 0


def mapped(name):
    info = subprocess.run(["xwininfo", "-name", name], capture_output=True, text=True).stdout
    return "IsViewable" in info


def main():
    program = sys.argv[1]
    if not os.environ.get("DISPLAY"):
        print("SKIPPED: no X display")
        return 0
    home = tempfile.mkdtemp(prefix="pictavo-notch-host-")
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    runner = None
    try:
        bus_address = bus.stdout.readline().strip()
        folder = os.path.join(home, ".local", "share", "Lumbra")
        os.makedirs(folder)
        listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        listener.bind(os.path.join(folder, "bridge.sock"))
        listener.listen(1)
        env = {k: v for k, v in os.environ.items()
               if not k.startswith("XDG_") and k != "PICTAVO_CONTROL_PORT"}
        env.update(HOME=home, DBUS_SESSION_BUS_ADDRESS=bus_address, PICTAVO_CONTROL_PORT="0")
        out_path = os.path.join(home, "out")
        with open(out_path, "w") as out:
            started = time.monotonic()
            runner = subprocess.Popen([program], env=env, stdout=out, stderr=subprocess.STDOUT)
        listener.settimeout(7)
        try:
            conn, _ = listener.accept()
        except socket.timeout:
            return fail("no connection within 7 s", open(out_path).read())
        buffered = [b""]
        state = read_line(conn, buffered, started + 7)
        if state is None:
            return fail("no declaration within 7 s of the start", open(out_path).read())
        print("declared after %.1f s" % (time.monotonic() - started))
        ids = [a["id"] for a in state.get("actions", [])]
        if state.get("type") != "widget.state" or len(ids) != 9 or state.get("locked") is not False:
            return fail("unexpected declaration %s" % json.dumps(state)[:400])
        if not isinstance(state.get("items"), list) or "icon" not in state.get("tab", {}):
            return fail("items or icon missing: %s" % json.dumps(state)[:400])

        conn.sendall(b'{"v":1,"type":"widget.hostinfo","app":"jp.example.lumbra","lang":"ja"}\n')
        japanese = read_line(conn, buffered, time.monotonic() + 5)
        if japanese is None or japanese["actions"][0]["title"] != "範囲をキャプチャ":
            return fail("no Japanese declaration after the host's language: %r" % (japanese,))
        # Hostile and harmless lines: the program keeps the connection and keeps running.
        conn.sendall(b"[" * 100000 + b"\n" + b"not json\n" +
                     b'{"v":1,"type":"widget.command","app":"x","actionId":"tab.hide"}\n')
        conn.sendall(b'{"v":1,"type":"widget.hostinfo","app":"jp.example.lumbra"}\n')
        english = read_line(conn, buffered, time.monotonic() + 5)
        if english is None or english["actions"][0]["title"] == "範囲をキャプチャ":
            return fail("no declaration back in the program's language: %r" % (english,))
        show = b'{"v":1,"type":"widget.command","app":"x","actionId":"tab.show","rect":[200,0,640,420]}\n'
        conn.sendall(show)
        if not wait_for(lambda: tab_frame() == [200, 0, 640, 420], 5):
            return fail("no notch tab at [200, 0, 640, 420]: %r" % (tab_frame(),))
        time.sleep(0.3)
        subprocess.run(["xdotool", "key", "Escape"], check=False)
        if not wait_for(lambda: tab_frame() is None, 3):
            return fail("Escape left the notch tab open")
        told = dismissals(conn, buffered, 1.5)
        if told != 1:
            return fail("%d dismissals after Escape, not one" % told)
        conn.sendall(show)
        if not wait_for(lambda: tab_frame() == [200, 0, 640, 420], 5):
            return fail("the notch tab did not show again")
        conn.sendall(b'{"v":1,"type":"widget.command","app":"x","actionId":"tab.hide"}\n')
        if not wait_for(lambda: tab_frame() is None, 3):
            return fail("tab.hide left the notch tab open")
        told = dismissals(conn, buffered, 1.5)
        if told != 0:
            return fail("%d dismissals after the host's hide" % told)
        # A hostile size: the tab is held to the screen, and the program's memory with it (the
        # fade's off-screen image is the tab's size; 1e9 square once went past 5 GB).
        screen = root_size()
        before = resident_mib(runner.pid)
        conn.sendall(b'{"v":1,"type":"widget.command","app":"x","actionId":"tab.show",'
                     b'"rect":[0,0,1e9,1e9]}\n')
        if not wait_for(lambda: tab_frame() == [0, 0, screen[0], screen[1]], 5):
            return fail("a 1e9 square tab is not held to the %r screen: %r" % (screen, tab_frame()))
        time.sleep(0.5)
        grown = resident_mib(runner.pid) - before
        keep = look_grab_folder("island_host")
        if keep:  # the screen with the held tab, to be looked at
            subprocess.run(["import", "-window", "root", os.path.join(keep, "held-tab.png")],
                           check=False)
        if grown > 300:
            return fail("showing the held tab took %d MiB" % grown)
        conn.sendall(b'{"v":1,"type":"widget.command","app":"x","actionId":"tab.hide"}\n')
        if not wait_for(lambda: tab_frame() is None, 3):
            return fail("tab.hide left the held tab open")
        print("ok   a 1e9 square tab was held to the screen (%d MiB more)" % max(grown, 0))
        other = subprocess.Popen([sys.executable, "-c", OTHER_WINDOW], stderr=subprocess.DEVNULL)
        try:
            if not wait_for(lambda: mapped("notch other"), 5):
                return fail("the other window did not show")
            conn.sendall(show)
            if not wait_for(lambda: tab_frame() == [200, 0, 640, 420], 5):
                return fail("the notch tab did not show beside the other window")
            time.sleep(0.3)
            subprocess.run(["xdotool", "mousemove", "1050", "600", "click", "1"], check=False)
            if not wait_for(lambda: tab_frame() is None, 3):
                return fail("a click into another window left the notch tab open")
            told = dismissals(conn, buffered, 1.5)
            if told != 1:
                return fail("%d dismissals after a click elsewhere, not one" % told)
        finally:
            other.kill()
            other.wait()
        print("ok   the notch tab showed at the host's frame; Escape and a click elsewhere closed it "
              "and told the host once, the host's hide told nothing")
        if runner.poll() is not None:
            return fail("the program ended", open(out_path).read())
        out = open(out_path).read()
        if "island:" in out or "bridge.sock" in out:
            return fail("the program spoke of the bridge", out)
        print("ok   the program declared itself, followed the language and kept running")
        return 0
    finally:
        if runner is not None and runner.poll() is None:
            runner.send_signal(signal.SIGTERM)
            try:
                runner.wait(10)
            except subprocess.TimeoutExpired:
                runner.kill()
                runner.wait()
        bus.kill()
        bus.wait()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
