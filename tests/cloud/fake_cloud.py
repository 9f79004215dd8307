#!/usr/bin/env python3
"""A fake of the cloud service for the tests: HTTPS on 127.0.0.1 only, stateful, logging.

  fake_cloud.py --tls DIR --state DIR

DIR of --tls holds a throwaway CA (ca.pem) and the server's certificate signed by it, made with
openssl on first use. Prints its port on the first line of standard output, then serves until
killed. Every request is appended to <state>/log.jsonl: method, path, query, headers, body.

The service keeps its accounts in memory: the sign-in page answers 302 to
pictavo://auth?code=…&state=…, "app/token" checks the verifier against the page's challenge (S256)
and hands out a token, "me", "ai/usage" and "sync/pictavo" need it, "app/logout" forgets it.
A PUT of "sync/pictavo" whose "baseVersion" is not the stored version is refused with 409.
The file library ("cloud/upload", "cloud/files", "cloud/folders") keeps files and folders per
space, serves small files at their link plus "/raw" (a PUT replaces them) and writes thumbnails to
<state>/thumb-<id>.jpg, served again at the link plus "/thumb"; an upload past "storage" {"used", "limit"} of config.json is refused with 413 storage_full.
A logged body longer than 64 KiB is replaced by its length and SHA-256 ("bodyLength",
"bodySha256", given for every body).

<state>/config.json, read for every request, overrides answers per path:
  {"account": {"email": "a@b.c", "tier": "pro", "team": {...}},
   "routes": {"/api/me": {"statuses": [500], "status": 200, "raw": "text", "body": {...},
                          "stall": 1.5, "reset": true, "cut": true, "location": "https://...",
                          "trickle": {"bytes": 5242880, "seconds": 3}}}}
"statuses" are used one per request, in order, then "status" (when given). "raw" or "body"
replace the answer's body; "cut" announces more bytes than it sends; "reset" closes the
connection without an answer; "resetAt" reads that many bytes of the request's body and then
resets the connection (nothing is stored or logged); "location" sets that header.
"""
import argparse
import base64
import hashlib
import json
import os
import secrets
import socket
import ssl
import struct
import subprocess
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit, quote, unquote

parser = argparse.ArgumentParser()
parser.add_argument("--tls", required=True)
parser.add_argument("--state", required=True)
args = parser.parse_args()


def make_tls(folder):
    ca, ca_key = os.path.join(folder, "ca.pem"), os.path.join(folder, "ca.key")
    cert, key = os.path.join(folder, "server.pem"), os.path.join(folder, "server.key")
    if os.path.exists(cert) and os.path.exists(key) and os.path.exists(ca):
        return cert, key
    os.makedirs(folder, exist_ok=True)
    quiet = dict(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", ca_key,
                    "-out", ca + ".tmp", "-days", "2", "-subj", "/CN=Fake Cloud Test CA",
                    "-addext", "basicConstraints=critical,CA:TRUE",
                    "-addext", "keyUsage=critical,keyCertSign,cRLSign"], **quiet)
    csr = os.path.join(folder, "server.csr")
    subprocess.run(["openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr,
                    "-subj", "/CN=127.0.0.1"], **quiet)
    ext = os.path.join(folder, "ext.cnf")
    with open(ext, "w") as f:
        f.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n")
    subprocess.run(["openssl", "x509", "-req", "-in", csr, "-CA", ca + ".tmp", "-CAkey", ca_key,
                    "-CAcreateserial", "-out", cert, "-days", "2", "-extfile", ext], **quiet)
    os.replace(ca + ".tmp", ca)
    return cert, key


lock = threading.Lock()
used = {}
pending = {}      # code -> challenge
tokens = {}       # token -> account facts
sync_store = {"version": 0, "blob": None}
library = {"files": [], "folders": {"personal": [], "team": []}, "serial": 0}
contents = {}     # id -> bytes of files up to 8 MiB, served at the share link plus "/raw"


def config():
    try:
        with open(os.path.join(args.state, "config.json"), encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


def b64url(data):
    return base64.urlsafe_b64encode(data).decode().rstrip("=")


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *a):
        pass

    def send(self, status, payload, extra=()):
        self.send_response(status)
        for name, value in extra:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(payload)))
        self.end_headers()
        self.wfile.write(payload)

    def bearer(self):
        h = self.headers.get("Authorization", "")
        return h[len("Bearer "):] if h.startswith("Bearer ") else None

    def service(self, path, query, body):
        """The stateful answers: (status, payload object or bytes, extra headers)."""
        cfg = config()
        acct = cfg.get("account", {"email": "ada@example.com", "tier": "pro"})
        if path == "/app/connect":
            code = secrets.token_urlsafe(12)
            pending[code] = query.get("challenge", [""])[0]
            state = query.get("state", [""])[0]
            loc = "pictavo://auth?code=%s&state=%s" % (quote(code), quote(state))
            return 302, b"", [("Location", loc)]
        if path == "/api/app/token" and self.command == "POST":
            try:
                req = json.loads(body or b"{}")
            except ValueError:
                return 400, {"error": "bad json"}, []
            challenge = pending.pop(req.get("code", ""), None)
            verifier = req.get("verifier", "")
            if challenge is None or b64url(hashlib.sha256(verifier.encode()).digest()) != challenge:
                return 400, {"error": "bad code"}, []
            token = "tok-" + secrets.token_hex(16)
            tokens[token] = dict(acct)
            reply = {"token": token}
            for k in ("email", "tier"):
                if k in acct:
                    reply[k] = acct[k]
            return 200, reply, []
        if path.startswith("/s/") and path.endswith("/raw") and self.command == "GET":
            fid = path[len("/s/"):-len("/raw")]
            if fid in contents:
                return 200, contents[fid], []
            return 404, {"error": "no such file"}, []
        if path.startswith("/s/") and path.endswith("/thumb") and self.command == "GET":
            fid = path[len("/s/"):-len("/thumb")]
            thumb = os.path.join(args.state, "thumb-%s.jpg" % fid)
            if fid in contents and os.path.exists(thumb):
                with open(thumb, "rb") as f:
                    return 200, f.read(), []
            return 404, {"error": "no thumbnail"}, []
        token = self.bearer()
        if token not in tokens and not cfg.get("anyToken"):
            return 401, {"error": "unauthorized"}, []
        if path == "/api/me":
            reply = {k: v for k, v in acct.items()}
            return 200, reply, []
        if path == "/api/app/logout":
            tokens.pop(token, None)
            return 200, {}, []
        if path == "/api/ai/usage":
            return 200, cfg.get("usage", {"tier": "pro", "image": {"used": 3, "limit": 10,
                                 "costMicros": 5, "costLimitMicros": 1000}}), []
        if path == "/api/sync/pictavo":
            if self.command == "GET":
                reply = {"version": sync_store["version"]}
                if sync_store["blob"] is not None:
                    reply["blob"] = sync_store["blob"]
                return 200, reply, []
            try:
                req = json.loads(body or b"{}")
            except ValueError:
                return 400, {}, []
            if req.get("baseVersion") != sync_store["version"]:
                return 409, {"error": "conflict"}, []
            sync_store["version"] += 1
            sync_store["blob"] = req.get("blob")
            return 200, {"version": sync_store["version"]}, []
        if path.startswith("/api/cloud/"):
            return self.files(path, query, body, cfg, acct)
        return 404, {"error": "no such path"}, []

    def files(self, path, query, body, cfg, acct):
        storage = cfg.get("storage", {})
        limit = int(storage.get("limit", 5 * 1024 ** 3))
        base = int(storage.get("used", 0))
        used = lambda: base + sum(f["size"] for f in library["files"])
        origin = "https://%s:%d" % self.server.server_address[:2]
        if path == "/api/cloud/upload" and self.command == "POST":
            if used() + len(body) > limit:
                return 413, {"error": "storage_full", "used": used(), "limit": limit}, []
            library["serial"] += 1
            fid = "f%d" % library["serial"]
            folder = self.headers.get("X-Folder")
            entry = {"id": fid, "url": origin + "/s/" + fid,
                     "name": unquote(self.headers.get("X-File-Name", "")),
                     "size": len(body), "contentType": self.headers.get("Content-Type", ""),
                     "folder": unquote(folder) if folder is not None else None,
                     "createdAt": int(time.time() * 1000), "visibility": "public", "mine": True,
                     "space": "team" if self.headers.get("X-Team") == "1" else "personal",
                     "sha256": hashlib.sha256(body).hexdigest()}
            library["files"].append(entry)
            if len(body) <= 8 << 20:
                contents[fid] = body
            return 201, {"id": fid, "url": entry["url"], "size": len(body)}, []
        if path == "/api/cloud/files" and self.command == "GET":
            space = query.get("space", ["personal"])[0]
            if space == "team" and not acct.get("team"):
                return 403, {"error": "no team"}, []
            files = [{k: v for k, v in f.items() if k not in ("space", "sha256")}
                     for f in library["files"] if f["space"] == space]
            return 200, {"files": files, "folders": library["folders"][space],
                         "used": used(), "limit": limit}, []
        if path == "/api/cloud/folders":
            if self.command == "POST":
                req = json.loads(body or b"{}")
                library["folders"][req.get("space", "personal")].append(req["path"])
                return 201, {}, []
            if self.command == "DELETE":
                space = query.get("space", ["personal"])[0]
                folder = query.get("path", [""])[0]
                if folder not in library["folders"][space]:
                    return 404, {}, []
                library["folders"][space].remove(folder)
                library["files"] = [f for f in library["files"]
                                    if not (f["space"] == space and f["folder"] == folder)]
                return 200, {}, []
        parts = path[len("/api/cloud/files/"):].split("/") if path.startswith(
            "/api/cloud/files/") else []
        entry = next((f for f in library["files"] if parts and f["id"] == parts[0]), None)
        if entry is None:
            return 404, {"error": "no such file"}, []
        if len(parts) == 2 and parts[1] == "thumb" and self.command == "POST":
            entry["thumbSha256"] = hashlib.sha256(body).hexdigest()
            with open(os.path.join(args.state, "thumb-%s.jpg" % entry["id"]), "wb") as f:
                f.write(body)
            return 200, {}, []
        if self.command == "PATCH":
            req = json.loads(body or b"{}")
            for key in ("folder", "visibility"):
                if key in req:
                    entry[key] = req[key]
            return 200, {}, []
        if self.command == "PUT":
            entry.update(size=len(body), sha256=hashlib.sha256(body).hexdigest(),
                         contentType=self.headers.get("Content-Type", entry["contentType"]))
            if len(body) <= 8 << 20:
                contents[entry["id"]] = body
            return 200, {"url": entry["url"], "size": len(body)}, []
        if self.command == "DELETE":
            library["files"].remove(entry)
            return 200, {}, []
        return 405, {}, []

    def reset(self):
        self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        self.connection.close()
        self.close_connection = True

    def answer(self):
        length = int(self.headers.get("Content-Length") or 0)
        parts = urlsplit(self.path)
        path, query = parts.path, parse_qs(parts.query, keep_blank_values=True)
        cfg = config()
        route = cfg.get("routes", {}).get(path, {})
        if "resetAt" in route and length > int(route["resetAt"]):
            left = int(route["resetAt"])
            while left > 0:
                chunk = self.rfile.read(min(left, 1 << 20))
                if not chunk:
                    break
                left -= len(chunk)
            self.reset()
            return
        body = self.rfile.read(length) if length else b""
        with lock:
            n = used.get(path, 0)
            used[path] = n + 1
            status, payload, extra = self.service(path, query, body)
            record = {"method": self.command, "path": path, "query": parts.query,
                      "headers": {k: v for k, v in self.headers.items()},
                      "body": body.decode("utf-8", "replace") if len(body) <= 65536 else "",
                      "bodyLength": len(body), "bodySha256": hashlib.sha256(body).hexdigest(),
                      "time": time.time()}
            for name, value in extra:
                if name == "Location":
                    record["location"] = value
            with open(os.path.join(args.state, "log.jsonl"), "a", encoding="utf-8") as f:
                f.write(json.dumps(record, ensure_ascii=False) + "\n")
        statuses = route.get("statuses", [])
        if n < len(statuses):
            status = statuses[n]
        elif "status" in route:
            status = route["status"]
        if "body" in route:
            payload = route["body"]
        if "raw" in route:
            payload = route["raw"].encode()
        if not isinstance(payload, bytes):
            payload = json.dumps(payload).encode()
        if "location" in route:
            extra = [("Location", route["location"])]
        time.sleep(float(route.get("stall", 0)))
        if route.get("reset"):
            self.reset()
            return
        if route.get("cut"):
            self.send_response(status)
            self.send_header("Content-Length", str(len(payload) + 100))
            self.end_headers()
            self.wfile.write(payload)
            self.wfile.flush()
            self.close_connection = True
            return
        trickle = route.get("trickle")
        if trickle:
            total, seconds = int(trickle["bytes"]), float(trickle["seconds"])
            steps = max(1, int(seconds * 10))
            self.send_response(status)
            self.send_header("Content-Length", str(total))
            self.end_headers()
            chunk = total // steps
            sent = 0
            for i in range(steps):
                size = chunk if i < steps - 1 else total - sent
                self.wfile.write(b"x" * size)
                self.wfile.flush()
                sent += size
                time.sleep(seconds / steps)
            return
        self.send(status, payload, extra)

    do_GET = answer
    do_POST = answer
    do_PUT = answer
    do_PATCH = answer
    do_DELETE = answer


cert, key = make_tls(args.tls)
os.makedirs(args.state, exist_ok=True)
class QuietServer(ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        pass  # a client that gave up (the idle-limit checks) is no error of the fake


server = QuietServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
