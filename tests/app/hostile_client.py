#!/usr/bin/env python3
"""A hostile local client against the running program's control server.

Usage: hostile_client.py PORT PID TOKEN_FILE EXPORT_FOLDER
       hostile_client.py PORT PID TOKEN_FILE other-user   (run as another account)
Exits 0 when every check holds, else prints what failed and exits 1."""
import json
import os
import re
import socket
import stat
import sys
import threading
import time

PORT, PID, TOKEN_FILE = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
REFUSED = "control token required"
failures = []


def check(cond, what):
    print(("ok   " if cond else "FAIL ") + what)
    if not cond:
        failures.append(what)


def connect(timeout=10):
    s = socket.create_connection(("127.0.0.1", PORT), timeout=timeout)
    s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    return s


def read_line(s, timeout=10):
    s.settimeout(timeout)
    data = b""
    while not data.endswith(b"\n"):
        chunk = s.recv(1 << 20)
        if not chunk:
            break
        data += chunk
    return data


def ask(request, s=None):
    own = s is None
    s = s or connect()
    line = request if isinstance(request, bytes) else json.dumps(request).encode()
    s.sendall(line + b"\n")
    reply = read_line(s)
    if own:
        s.close()
    try:
        return json.loads(reply)
    except ValueError:
        return {"raw": reply[:200].decode(errors="replace")}


def refused(reply):
    return reply.get("ok") is False and REFUSED in str(reply.get("error", ""))


def status(key):
    for line in open(f"/proc/{PID}/status"):
        if line.startswith(key + ":"):
            return int(line.split()[1]) // 1024
    return 0


def other_user():
    try:
        open(TOKEN_FILE).read()
        check(False, f"another account cannot read the token file (uid {os.getuid()})")
    except PermissionError:
        check(True, f"another account cannot read the token file (uid {os.getuid()})")
    for request in ({"cmd": "ping"}, {"cmd": "export", "path": "/tmp/stolen.png"},
                    {"cmd": "ping", "token": "0" * 64}):
        check(refused(ask(request)), f"another account is refused: {request}")


def main(export_folder):
    # The token: made at start, private, 64 hex digits.
    st = os.stat(TOKEN_FILE)
    check(stat.S_IMODE(st.st_mode) == 0o600, f"token file mode {oct(stat.S_IMODE(st.st_mode))}")
    folder_mode = stat.S_IMODE(os.stat(os.path.dirname(TOKEN_FILE)).st_mode)
    check(folder_mode == 0o700, f"token folder mode {oct(folder_mode)}")
    token = open(TOKEN_FILE).read().strip()
    check(re.fullmatch(r"[0-9a-f]{64}", token) is not None, "the token is 64 hex digits")

    # Without the token nothing runs: no file is read or written for the client.
    stolen = os.path.join(export_folder, "stolen.png")
    for request in (
        {"cmd": "ping"}, {"cmd": "manifest"}, {"cmd": "sessionLog"}, {"cmd": "openTest"},
        {"cmd": "export", "path": stolen}, {"cmd": "exportEditable", "path": stolen},
        {"cmd": "screenshot", "path": stolen}, {"cmd": "windowShot", "path": stolen},
        {"cmd": "openImage", "path": "/etc/hostname"},
        {"cmd": "importAnnotations", "path": "/etc/passwd"},
        {"cmd": "reviewPanel", "path": "/etc/hostname", "items": [{}]},
        {"cmd": "htDump", "path": stolen},
        {"cmd": "ping", "token": token.upper()}, {"cmd": "ping", "token": 1},
        {"cmd": "ping", "token": ""}, b"not json",
    ):
        check(refused(ask(request)), f"refused without the token: {request}")
    check(not os.path.exists(stolen), "nothing was written for the refused requests")

    # With the token it works, and a relative path lands in the export folder.
    check(ask({"cmd": "ping", "token": token}) == {"ok": True}, "ping with the token")
    opened = ask({"cmd": "openTest", "token": token})
    check(opened.get("ok") is True, f"an editor opens with the token: {opened}")
    # The editor may take a while to open on a loaded machine: ask until it answers.
    for _ in range(60):
        exported = ask({"cmd": "export", "path": "hostile-check.png", "token": token})
        if exported.get("ok") is True:
            break
        time.sleep(0.25)
    check(exported.get("ok") is True and
          os.path.exists(os.path.join(export_folder, "hostile-check.png")),
          f"a relative export path lands in the export folder: {exported}")

    # What the program holds before any attack: its libraries and the open editor. The bound
    # below is on what the attacks add to it, not on the size of the libraries it links.
    settled = status("VmHWM")

    # Pings from a neighbour while the attacks below run: the worst round trip and memory.
    worst = {"ms": 0.0, "mib": 0, "missed": 0, "phase": "", "by": {}}
    stop = threading.Event()

    def neighbour():
        s = connect()
        while not stop.is_set():
            t = time.perf_counter()
            try:
                reply = ask({"cmd": "ping", "token": token}, s)
            except OSError:
                reply = {}
                s = connect()
            if reply != {"ok": True}:
                worst["missed"] += 1
            took = (time.perf_counter() - t) * 1e3
            worst["ms"] = max(worst["ms"], took)
            phase = worst["phase"]
            worst["by"][phase] = max(worst["by"].get(phase, 0.0), took)
            worst["mib"] = max(worst["mib"], status("VmRSS"))
            time.sleep(0.02)

    # 40 idle connections do not lock a new client out.
    idle = [connect() for _ in range(40)]
    time.sleep(0.5)
    t = time.perf_counter()
    late = ask({"cmd": "ping", "token": token}) == {"ok": True}
    waited = time.perf_counter() - t
    check(late and waited < 3, f"a new client is served beside 40 idle ones ({waited:.2f} s)")
    for s in idle:
        s.close()
    time.sleep(0.5)

    # Fill the command log, so that every sessionLog reply is as large as it gets.
    s = connect()
    batch = b"".join(json.dumps({"cmd": "editorCount", "token": token}).encode() + b"\n"
                     for _ in range(4000))
    s.sendall(batch)
    s.settimeout(30)
    got = 0
    while got < 4000:
        chunk = s.recv(1 << 20)
        if not chunk:
            break
        got += chunk.count(b"\n")
    s.close()
    check(got == 4000, f"4000 logged commands answered ({got})")

    watcher = threading.Thread(target=neighbour)
    worst["phase"] = "quiet"
    watcher.start()
    time.sleep(0.5)
    worst["phase"] = "sessionLog burst"
    # One 64 KiB burst of sessionLog that is never read.
    line = json.dumps({"cmd": "sessionLog", "token": token}).encode() + b"\n"
    burst = line * (65536 // len(line))
    flood = connect()
    flood.sendall(burst)
    time.sleep(5)
    flood.close()
    # One 16 MiB line of "[".
    worst["phase"] = "deep line"
    deep = connect(timeout=30)
    deep.sendall(b"[" * (16 * 1024 * 1024 - 1) + b"\n")
    reply = read_line(deep, 30)
    deep.close()
    check(b"control token required" in reply or b"deeper than 256" in reply,
          f"the deep line gets a plain refusal: {reply[:80]!r}")
    time.sleep(2)
    worst["phase"] = "after"
    time.sleep(1)
    stop.set()
    watcher.join()
    peak = status("VmHWM")
    print(f"worst ping {worst['ms']:.1f} ms, RSS at most {worst['mib']} MiB, peak {peak} MiB "
          f"({peak - settled} MiB over the {settled} MiB held before the attacks)")
    for phase, ms in worst["by"].items():
        print(f"  worst ping {ms:.1f} ms during {phase}")
    check(worst["missed"] == 0, f"every neighbour ping answered ({worst['missed']} missed)")
    # Far below the seconds without answers that one burst used to cost: the test runs alone,
    # where the worst measured was 10-60 ms.
    load = float(open("/proc/loadavg").read().split()[0])
    if worst["ms"] >= 100 and load > 1.5 * (os.cpu_count() or 1):
        print(f"skip the neighbour's pings took {worst['ms']:.1f} ms on a machine too busy to "
              f"time (load {load:.1f})")
    else:
        check(worst["ms"] < 100, f"the neighbour's pings took at most {worst['ms']:.1f} ms")
    check(peak - settled < 64,
          f"the attacks added less than 64 MiB ({peak - settled} MiB over {settled} MiB)")


if sys.argv[4] == "other-user":
    other_user()
else:
    main(sys.argv[4])
print(f"{len(failures)} failed")
sys.exit(1 if failures else 0)
