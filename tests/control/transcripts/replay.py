#!/usr/bin/env python3
"""Replays a transcript against a control server over 127.0.0.1.

Usage: replay.py PORT TRANSCRIPT
Each line of the transcript is an object: "send" (the request object), and either "reply" (the
whole reply, compared as parsed JSON) or "subset" (keys the reply must hold with these values;
nested objects compared the same way). All requests go over one connection, in order. Exits 0
when every reply matches, else prints each mismatch and exits 1."""
import json
import socket
import sys


def holds(reply, subset):
    if isinstance(subset, dict):
        return isinstance(reply, dict) and all(
            k in reply and holds(reply[k], v) for k, v in subset.items())
    return reply == subset


def main():
    port, path = int(sys.argv[1]), sys.argv[2]
    with open(path, encoding="utf-8") as f:
        steps = [json.loads(line) for line in f if line.strip()]
    sock = socket.create_connection(("127.0.0.1", port), timeout=30)
    stream = sock.makefile("rwb")
    failures = 0
    for number, step in enumerate(steps, 1):
        stream.write(json.dumps(step["send"]).encode() + b"\n")
        stream.flush()
        line = stream.readline()
        reply = json.loads(line)
        ok = reply == step["reply"] if "reply" in step else holds(reply, step["subset"])
        if not ok:
            failures += 1
            print(f"step {number} {json.dumps(step['send'])}: got {line.decode().strip()}")
    sock.close()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
