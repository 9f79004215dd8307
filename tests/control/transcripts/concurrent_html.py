#!/usr/bin/env python3
"""Sends one addHTML on each of two connections at the same moment and waits for both.

Usage: concurrent_html.py PORT
Prints each reply on a line of its own, in connection order; exits 0 when both are "ok"."""
import json
import socket
import sys
import threading


def main():
    port = int(sys.argv[1])
    replies = [None, None]
    start = threading.Barrier(2)

    def send(k):
        sock = socket.create_connection(("127.0.0.1", port), timeout=120)
        stream = sock.makefile("rwb")
        box = f'<div style="height:{30 + k}px;background:#{"c33" if k else "3c3"}"></div>'
        start.wait()
        stream.write(json.dumps({"cmd": "addHTML", "html": box, "y": 100 * k}).encode() + b"\n")
        stream.flush()
        replies[k] = json.loads(stream.readline())
        sock.close()

    threads = [threading.Thread(target=send, args=(k,)) for k in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for r in replies:
        print(json.dumps(r))
    return 0 if all(r and r.get("ok") for r in replies) else 1


if __name__ == "__main__":
    sys.exit(main())
