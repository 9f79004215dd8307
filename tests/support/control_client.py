"""What the scripted tests of the running program share: a free port for its control server, a
client of that server (one JSON request a line, one reply a line), ImageMagick's count of
differing pixels between two pictures, and the end of a run: its processes stopped, its folder
removed or kept."""
import json
import os
import shutil
import socket
import subprocess
import time


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


class Client:
    """Connects to the control server on `port`, retrying until it listens (at most `seconds`,
    and no longer than `process`, when given, runs)."""

    def __init__(self, port, process=None, seconds=30):
        deadline = time.time() + seconds
        while True:
            try:
                self.sock = socket.create_connection(("127.0.0.1", port), timeout=5)
                break
            except OSError:
                if time.time() > deadline or (process and process.poll() is not None):
                    raise
                time.sleep(0.1)
        self.buf = b""

    def call(self, request, timeout=60):
        self.sock.sendall((json.dumps(request) + "\n").encode())
        self.sock.settimeout(timeout)
        while b"\n" not in self.buf:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise RuntimeError("connection closed")
            self.buf += chunk
        line, self.buf = self.buf.split(b"\n", 1)
        return json.loads(line)


def differing_pixels(a, b):
    """Pixels that differ between two images of one size (ImageMagick's AE); -1 when the sizes
    differ or a file cannot be read."""
    r = subprocess.run(["compare", "-metric", "AE", a, b, "null:"], capture_output=True, text=True)
    try:
        return int(float(r.stderr.split()[0]))
    except (ValueError, IndexError):
        return -1


def end_processes(processes, work, failed, log=None):
    """Ends `processes`, the last started first (each killed when it has not ended within 10 s),
    then removes the folder `work`; when `failed`, keeps it and prints where, with the end of the
    program's `log`."""
    for p in reversed(processes):
        p.terminate()
        try:
            p.wait(10)
        except subprocess.TimeoutExpired:
            p.kill()
    if not failed:
        shutil.rmtree(work, ignore_errors=True)
        return
    print(f"kept {work}")
    if log and os.path.exists(log):
        print(open(log).read()[-4000:])
