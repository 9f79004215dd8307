#!/usr/bin/env python3
"""A stub HTTP server for the tests, on 127.0.0.1 only.

Prints its port on the first line of standard output, then serves until killed. Every request
is appended to the log file as one JSON line: method, path, headers, body (UTF-8 text).

The answers follow the config file, read again for every request:
  {"routes": {"/api/improve": {"statuses": [503, 200], "status": 200, "stall": 1.5}},
   "files":  {"/fonts/a.ttf": "/abs/path"}, "sizes": {"/blob": 2000}}
"statuses" are used one per request, in order, then "status" (default 200); "stall" waits
that many seconds before answering. A GET of a path under "files" answers the file's bytes,
under "sizes" that many bytes of "x".
"""
import argparse
import json
import os
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

parser = argparse.ArgumentParser()
parser.add_argument("--config", required=True)
parser.add_argument("--log", required=True)
args = parser.parse_args()

lock = threading.Lock()
used = {}


def config():
    try:
        with open(args.config, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *a):
        pass

    def answer(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        path = self.path.split("?")[0]
        cfg = config()
        route = cfg.get("routes", {}).get(path, {})
        with lock:
            n = used.get(path, 0)
            used[path] = n + 1
            record = {"method": self.command, "path": path,
                      "headers": {k: v for k, v in self.headers.items()},
                      "body": body.decode("utf-8", "replace"), "time": time.time()}
            with open(args.log, "a", encoding="utf-8") as f:
                f.write(json.dumps(record, ensure_ascii=False) + "\n")
        statuses = route.get("statuses", [])
        status = statuses[n] if n < len(statuses) else route.get("status", 200)
        time.sleep(float(route.get("stall", 0)))
        payload = b"{}"
        if self.command == "GET":
            if path in cfg.get("files", {}):
                with open(cfg["files"][path], "rb") as f:
                    payload = f.read()
            elif path in cfg.get("sizes", {}):
                payload = b"x" * int(cfg["sizes"][path])
        self.send_response(status)
        self.send_header("Content-Length", str(len(payload)))
        self.end_headers()
        try:
            self.wfile.write(payload)
        except OSError:
            pass

    do_GET = answer
    do_POST = answer


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
