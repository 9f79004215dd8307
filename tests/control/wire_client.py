#!/usr/bin/env python3
"""A control-protocol client that checks the server's framing and limits over a real socket.

Usage: wire_client.py PORT CASE [ARG]
Exits 0 when the case holds, else prints what went wrong and exits 1."""
import json
import os
import socket
import sys
import time

PORT = int(sys.argv[1])
LIMIT = 16777216


def connect():
    s = socket.create_connection(("127.0.0.1", PORT), timeout=10)
    s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    return s


def read_lines(s, count, timeout=10):
    s.settimeout(timeout)
    data = b""
    while data.count(b"\n") < count:
        chunk = s.recv(65536)
        if not chunk:
            break
        data += chunk
    return data.split(b"\n")[:count] if data.count(b"\n") >= count else data.split(b"\n")[:-1]


def nothing_within(s, seconds):
    """True when nothing arrives and the connection stays open for `seconds`."""
    s.settimeout(seconds)
    try:
        return s.recv(1) == b"" and False
    except socket.timeout:
        return True


def closed(s, timeout=10):
    s.settimeout(timeout)
    try:
        while True:
            chunk = s.recv(65536)
            if not chunk:
                return True
    except (ConnectionResetError, BrokenPipeError):
        return True
    except socket.timeout:
        return False


def check(cond, what):
    if not cond:
        print("FAIL:", what)
        sys.exit(1)


def ping_reply():
    s = connect()
    s.sendall(b'{"cmd":"ping"}\n')
    line = read_lines(s, 1)[0]
    s.close()
    return line


def case_segments():
    s = connect()
    for part in (b'{"cm', b'd":"pi', b'ng"}\n'):
        s.sendall(part)
        time.sleep(0.05)
    lines = read_lines(s, 1)
    check(lines == [b'{"ok":true}'], f"one reply after the line feed, got {lines}")
    check(nothing_within(s, 0.3), "no second reply")


def case_pipelined():
    s = connect()
    s.sendall(b'{"cmd":"ping"}\n[1,2]\n{"cmd":"selectAl"}\n')
    lines = [json.loads(l) for l in read_lines(s, 3)]
    check(len(lines) == 3, f"three replies, got {lines}")
    check(lines[0] == {"ok": True}, f"first is ping's: {lines[0]}")
    check(lines[1] == {"ok": False, "error": "invalid json"}, f"second: {lines[1]}")
    check(lines[2]["error"].startswith("unknown cmd 'selectAl' — did you mean 'selectAll'?"),
          f"third: {lines[2]}")


def case_crlf():
    s = connect()
    s.sendall(b'{"cmd":"ping"}\r\n')
    check(read_lines(s, 1) == [b'{"ok":true}'], "CRLF reads as LF")


def case_bare_lf():
    s = connect()
    s.sendall(b"\n")
    lines = [json.loads(l) for l in read_lines(s, 1)]
    check(lines == [{"ok": False, "error": "invalid json"}], "bare LF is invalid json")


def case_oversize():
    s = connect()
    block = b"a" * 1048576
    for _ in range(LIMIT // len(block)):
        s.sendall(block)
    check(nothing_within(s, 1.0), "16 MiB without LF stays pending, connection open")
    s.sendall(b"a")
    lines = [json.loads(l) for l in read_lines(s, 1)]
    check(lines == [{"ok": False, "error": "request exceeds 16777216 bytes — pass large data via "
                                           "a file path instead of inline"}],
          f"oversize reply, got {lines}")
    check(closed(s), "connection closed after the oversize reply")
    check(ping_reply() == b'{"ok":true}', "others still served")


def case_no_final_lf():
    s = connect()
    s.sendall(b'{"cmd":"ping"}')
    s.shutdown(socket.SHUT_WR)
    s.settimeout(10)
    data = s.recv(65536)
    check(data == b"", f"no reply for a last line without LF, got {data!r}")


def case_http_post():
    s = connect()
    body = b'{"cmd":"dirCreate","path":"X"}\n'
    s.sendall(b"POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\n"
              b"Content-Length: " + str(len(body)).encode() + b"\r\n\r\n" + body)
    check(closed(s), "an HTTP request is closed")
    check(ping_reply() == b'{"ok":true}', "the server still serves")


def rss_kib(pid):
    for line in open(f"/proc/{pid}/status"):
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
    return 0


def case_caps(pid):
    pid = int(pid)
    before = rss_kib(pid)
    held, busy, refused = [], 0, 0
    block = b"a" * 1048576

    def saw_busy(s):
        s.settimeout(0.5)
        try:
            return b"server busy: too much pending request data" in s.recv(65536)
        except (socket.timeout, OSError):
            return False

    for _ in range(40):
        try:
            s = connect()
        except OSError:
            refused += 1
            continue
        try:
            for _ in range(15):  # 16 MiB less one byte: just under the per-request limit
                s.sendall(block)
            s.sendall(b"a" * 1048575)
            held.append(s)
        except OSError:
            busy += saw_busy(s)
    time.sleep(0.5)
    peak = rss_kib(pid)
    for s in held:
        s.settimeout(0.05)
        try:
            busy += b"server busy: too much pending request data" in s.recv(65536)
        except (socket.timeout, OSError):
            pass
    check(busy >= 1, f"the pending-bytes cap answered at least one connection (held {len(held)}, refused {refused})")
    growth = (peak - before) / 1024
    check(growth < 200, f"RSS grew {growth:.0f} MiB")
    # The connections that are still open are at most the connection cap.
    for s in held:
        s.close()
    time.sleep(0.5)
    check(ping_reply() == b'{"ok":true}', "a fresh client is served")
    print(f"busy={busy} growthMiB={growth:.0f}")


def case_idle_connections():
    """Forty idle connections (more than the 32 slots) do not lock a new client out: the oldest
    idle ones give way, the newest few stay."""
    held = [connect() for _ in range(40)]
    time.sleep(0.3)
    start = time.perf_counter()
    s = connect()
    s.sendall(b'{"cmd":"ping"}\n')
    check(read_lines(s, 1, timeout=15) == [b'{"ok":true}'], "a new client is served")
    waited = time.perf_counter() - start
    check(waited < 3, f"the new client waited {waited:.1f} s for a slot")
    s.close()
    newest = held[-1]
    newest.sendall(b'{"cmd":"ping"}\n')
    check(read_lines(newest, 1) == [b'{"ok":true}'], "the newest idle connection is kept")
    check(closed(held[0], 5), "the oldest idle connection gave way")
    for c in held:
        c.close()
    print(f"waited={waited * 1e3:.0f}ms")


def case_slow_neighbours():
    # A client that never reads its replies and one that sends a byte a second.
    flood = connect()
    flood.setblocking(False)
    sent = 0
    payload = b'{"cmd":"ping"}\n' * 1000
    deadline = time.time() + 3
    while sent < 100000 and time.time() < deadline:
        try:
            flood.send(payload)
            sent += 1000
        except BlockingIOError:
            time.sleep(0.01)
    trickle = connect()
    trickle.sendall(b"{")
    s = connect()
    times = []
    for _ in range(200):
        t = time.perf_counter()
        s.sendall(b'{"cmd":"ping"}\n')
        read_lines(s, 1)
        times.append(time.perf_counter() - t)
        trickle.sendall(b" ")
    times.sort()
    p50 = times[len(times) // 2]
    check(p50 < 0.02, f"median round trip {p50 * 1e3:.2f} ms beside the slow clients")
    print(f"p50={p50 * 1e6:.0f}us")


def case_token(token):
    """With enforcement on: the right token passes, every other form is refused."""
    refused = ("control token required — the bundled pictavo_mcp.py sends it automatically "
               "(re-copy it from the app bundle if yours is old), or disable enforcement with "
               "PICTAVO_CONTROL_AUTH=off / set controlAuthRequired to false in "
               "$XDG_CONFIG_HOME/com.zantrel.Pictavo/defaults.json")
    s = connect()
    requests = [
        json.dumps({"cmd": "ping", "token": token}),
        json.dumps({"cmd": "ping", "token": token.upper()}),
        json.dumps({"cmd": "ping", "token": 12345}),
        json.dumps({"cmd": "ping"}),
        json.dumps({"cmd": "ping", "token": ""}),
        "not json",
    ]
    s.sendall("".join(r + "\n" for r in requests).encode())
    lines = [json.loads(l) for l in read_lines(s, len(requests))]
    check(lines[0] == {"ok": True}, f"the right token passes: {lines[0]}")
    for r, l in zip(requests[1:], lines[1:]):
        check(l == {"ok": False, "error": refused}, f"{r} refused, got {l}")


CASES = {name[5:]: fn for name, fn in globals().items() if name.startswith("case_")}
CASES[sys.argv[2]](*sys.argv[3:])
