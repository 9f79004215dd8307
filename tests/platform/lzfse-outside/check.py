#!/usr/bin/env python3
"""Checks the project's LZFSE codec against the reference implementation's Python bindings.

Both directions, over the sizes where block kinds and limits change: streams the project writes
must decode with the reference decoder, and streams the reference encoder writes must decode
with the project's decoder, to the same bytes.

    check.py CODEC_TOOL VENV_DIR

The bindings come from the Python package index into VENV_DIR (created when missing). When no
package can be installed (no network, no venv module) the check says "SKIPPED: " and why, the
test suite's mark of a skip, and exits 0.
"""
import os
import random
import socket
import subprocess
import sys

PACKAGES = ("lzfse", "pyliblzfse")


def skip(why):
    print("SKIPPED: " + why)
    sys.exit(0)


def venv_python(venv):
    return os.path.join(venv, "bin", "python3")


def bindings_module(python):
    """The importable name of whichever bindings the venv holds, or None."""
    for module in ("lzfse", "liblzfse"):
        probe = subprocess.run([python, "-c", "import " + module], capture_output=True)
        if probe.returncode == 0:
            return module
    return None


def index_reachable():
    """Whether pip may reach an index: one is configured by hand, or pypi.org answers soon."""
    if any(os.environ.get(k) for k in ("PIP_INDEX_URL", "HTTPS_PROXY", "https_proxy")):
        return True
    try:
        socket.create_connection(("pypi.org", 443), timeout=3).close()
        return True
    except OSError:
        return False


def prepare(venv):
    python = venv_python(venv)
    if not os.path.exists(python):
        made = subprocess.run([sys.executable, "-m", "venv", venv], capture_output=True)
        if made.returncode != 0:
            skip("no lzfse package (python3 cannot make a virtual environment)")
    module = bindings_module(python)
    if module:
        return python, module
    if not index_reachable():
        skip("no lzfse package (the Python package index cannot be reached)")
    for package in PACKAGES:
        subprocess.run([python, "-m", "pip", "install", "--quiet", "--disable-pip-version-check",
                        "--timeout", "15", "--retries", "0", package],
                       capture_output=True, timeout=300)
        module = bindings_module(python)
        if module:
            return python, module
    skip("no lzfse package")


def reference(python, module, action, data):
    code = ("import sys, {m}; d = sys.stdin.buffer.read(); "
            "sys.stdout.buffer.write({m}.{a}(d))").format(m=module, a=action)
    run = subprocess.run([python, "-c", code], input=data, capture_output=True)
    if run.returncode != 0:
        raise RuntimeError(run.stderr.decode(errors="replace").strip())
    return run.stdout


def ours(tool, args, data):
    run = subprocess.run([tool] + args, input=data, capture_output=True)
    if run.returncode != 0:
        raise RuntimeError(run.stderr.decode(errors="replace").strip() or "exit %d" % run.returncode)
    return run.stdout


def text(size):
    words = [b"terminal", b"checkpoint", b"scrollback", b"\x1b[1;32mgreen\x1b[0m", b"line",
             b"\xe6\x97\xa5\xe6\x9c\xac", b"    ", b"\n"]
    rng = random.Random(7)
    out = bytearray()
    while len(out) < size:
        out += rng.choice(words) + b" "
    return bytes(out[:size])


def cases():
    rng = random.Random(11)
    yield "0 bytes", b""
    yield "1 byte", b"x"
    for size in (4095, 4096, 4097):
        yield "%d bytes of text" % size, text(size)
        yield "%d random bytes" % size, rng.randbytes(size)
    yield "1 MiB of text", text(1 << 20)
    yield "1 MiB of random bytes", rng.randbytes(1 << 20)
    # The largest input the checkpoint decoder takes; text compresses, so both sides also meet
    # a stream of many blocks.
    yield "64 MiB of text", text(64 << 20)


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    tool, venv = sys.argv[1], sys.argv[2]
    python, module = prepare(venv)
    failures = 0
    for name, data in cases():
        for direction in ("ours -> reference", "reference -> ours"):
            try:
                if direction == "ours -> reference":
                    back = reference(python, module, "decompress", ours(tool, ["encode"], data))
                else:
                    back = ours(tool, ["decode", str(len(data))],
                                reference(python, module, "compress", data))
                ok = back == data
                detail = "" if ok else " (%d bytes back, %d expected)" % (len(back), len(data))
            except RuntimeError as error:
                ok, detail = False, " (%s)" % error
            print("%s %s: %s%s" % ("ok  " if ok else "FAIL", name, direction, detail))
            failures += 0 if ok else 1
    print("%d failed" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
