#!/usr/bin/env python3
"""The started program renders an HTML object (its page file waits a minute for its removal),
closes the editor, and gets SIGTERM a moment later: it ends, and leaves none of its "pv-html-"
files in its temporary folder (TMPDIR, a folder of the run's own).
  html-temp-files.py PICTAVO"""
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

program = sys.argv[1]
work = tempfile.mkdtemp(prefix="pictavo-html-temp-")
home, tmp, runtime = (os.path.join(work, d) for d in ("home", "tmp", "runtime"))
for d in (home, tmp, runtime):
    os.makedirs(d)
os.chmod(runtime, 0o700)
failed = []
processes = []


def check(ok, what):
    print(("ok: " if ok else "FAIL: ") + what)
    if not ok:
        failed.append(what)


def pv_html(folder):
    return sorted(n for n in os.listdir(folder) if n.startswith("pv-html-"))


try:
    # A session bus of the run's own: the program's start is never handed to another instance.
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    processes.append(bus)
    address = bus.stdout.readline().strip()
    picture = os.path.join(work, "shot.png")
    subprocess.run(["convert", "-size", "300x200", "xc:white", picture], check=True)
    env = {k: v for k, v in os.environ.items()
           if k not in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME",
                        "PICTAVO_CONTROL_AUTH")}
    env.update(HOME=home, TMPDIR=tmp, XDG_RUNTIME_DIR=runtime, PICTAVO_CONTROL_PORT="0",
               QT_QPA_PLATFORM="offscreen", DBUS_SESSION_BUS_ADDRESS=address)
    log = os.path.join(work, "out")
    with open(log, "w") as out:
        app = subprocess.Popen([program, picture], env=env, stdout=out, stderr=subprocess.STDOUT)
    processes.append(app)
    port = None
    for _ in range(600):
        with open(log) as f:
            m = re.search(r"ControlServer listening on 127\.0\.0\.1:(\d+)", f.read())
        if m or app.poll() is not None:
            port = int(m.group(1)) if m else None
            break
        time.sleep(0.1)
    check(port is not None, "the program listens")
    if port is not None:
        token_file = os.path.join(home, ".local/share/Pictavo/control.token")
        for _ in range(100):
            if os.path.exists(token_file):
                break
            time.sleep(0.1)
        with open(token_file) as f:
            token = f.read().strip()
        conn = socket.create_connection(("127.0.0.1", port), timeout=120).makefile("rwb")

        def call(request):
            request["token"] = token
            conn.write((json.dumps(request) + "\n").encode())
            conn.flush()
            return json.loads(conn.readline())

        # The editor of the picture first: the object goes into it.
        reply = {}
        for _ in range(100):
            reply = call({"cmd": "addHTML", "html": "<p style='height:30px'>x</p>"})
            if reply.get("ok"):
                break
            time.sleep(0.2)
        check(reply.get("ok") is True, f"the HTML object is added ({reply})")
        # Closed without a question, so that SIGTERM finds no unsaved work to ask about.
        check(call({"cmd": "close"}).get("ok") is True, "the editor closes")
        written = pv_html(tmp)
        check(len(written) >= 1, f"the render's page file waits in TMPDIR ({written})")
        app.send_signal(signal.SIGTERM)
        try:
            app.wait(60)
            check(app.returncode == 0, f"SIGTERM ends the program (exit {app.returncode})")
        except subprocess.TimeoutExpired:
            check(False, "SIGTERM ends the program")
        check(pv_html(tmp) == [], f"no pv-html file is left ({pv_html(tmp)})")
finally:
    for p in reversed(processes):
        if p.poll() is None:
            p.terminate()
            try:
                p.wait(10)
            except subprocess.TimeoutExpired:
                p.kill()
    if failed:
        print(f"kept {work}")
    else:
        shutil.rmtree(work, ignore_errors=True)
sys.exit(1 if failed else 0)
