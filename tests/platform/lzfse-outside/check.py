#!/usr/bin/env python3
"""Checks the project's LZFSE codec against the reference LZFSE command line.

Both directions, over the sizes where block kinds and limits change: streams the project writes
must decode with the reference decoder, and streams the reference encoder writes must decode
with the project's decoder, to the same bytes.

    check.py CODEC_TOOL [REFERENCE_LZFSE]

The reference program is REFERENCE_LZFSE, else $PICTAVO_LZFSE_REFERENCE, else
shared/tools/lzfse-reference/lzfse in the checkout's folder or one above it. Where none is
found the check says "SKIPPED: " and why, the test suite's mark of a skip, and exits 0.
"""
import os
import random
import subprocess
import sys
import tempfile

REFERENCE_PATH = os.path.join("shared", "tools", "lzfse-reference", "lzfse")


def skip(why):
    print("SKIPPED: " + why)
    sys.exit(0)


def find_reference(given):
    candidates = [given, os.environ.get("PICTAVO_LZFSE_REFERENCE")]
    here = os.path.dirname(os.path.abspath(__file__))
    folder = here
    while True:
        candidates.append(os.path.join(folder, REFERENCE_PATH))
        parent = os.path.dirname(folder)
        if parent == folder:
            break
        folder = parent
    for candidate in candidates:
        if candidate and os.path.isfile(candidate) and os.access(candidate, os.X_OK):
            return candidate
    skip("the reference lzfse program was not found (" + REFERENCE_PATH +
         " beside the checkout, or PICTAVO_LZFSE_REFERENCE)")


def reference(program, action, data):
    """Runs the reference program on DATA through files, as it reads and writes only files."""
    with tempfile.TemporaryDirectory() as work:
        source, target = os.path.join(work, "in"), os.path.join(work, "out")
        with open(source, "wb") as f:
            f.write(data)
        run = subprocess.run([program, "-" + action, "-i", source, "-o", target],
                             capture_output=True)
        if run.returncode != 0 or not os.path.exists(target):
            raise RuntimeError(run.stderr.decode(errors="replace").strip() or
                               "exit %d" % run.returncode)
        with open(target, "rb") as f:
            return f.read()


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
    # The reference command line cannot take an empty file either way (its buffers of zero
    # bytes fail), so the sizes start at one byte; the empty stream is the unit tests' case.
    yield "1 byte", b"x"
    # Below 8 bytes the reference stores a raw block; up to 4 KiB it writes LZVN blocks, and
    # LZFSE blocks above.
    for size in (7, 8, 9):
        yield "%d bytes of text" % size, text(size)
    for size in (4095, 4096, 4097):
        yield "%d bytes of text" % size, text(size)
        yield "%d random bytes" % size, rng.randbytes(size)
    yield "1 MiB of text", text(1 << 20)
    yield "1 MiB of random bytes", rng.randbytes(1 << 20)
    # The largest input the checkpoint decoder takes; text compresses, so both sides also meet
    # a stream of many blocks.
    yield "64 MiB of text", text(64 << 20)


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__)
        return 2
    tool = sys.argv[1]
    program = find_reference(sys.argv[2] if len(sys.argv) == 3 else None)
    print("reference: " + program)
    failures = 0
    for name, data in cases():
        for direction in ("ours -> reference", "reference -> ours"):
            try:
                if direction == "ours -> reference":
                    back = reference(program, "decode", ours(tool, ["encode"], data))
                else:
                    back = ours(tool, ["decode", str(len(data))],
                                reference(program, "encode", data))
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
