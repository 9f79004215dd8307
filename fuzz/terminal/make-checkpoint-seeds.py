#!/usr/bin/env python3
"""Seeds for terminal_checkpoint_fuzz: a small valid checkpoint as a bare binary property list,
and the same in the "AWSN" form with the payload in one stored LZFSE block, and in one LZVN block.
Usage: make-checkpoint-seeds.py OUTPUT_FOLDER"""
import os
import plistlib
import struct
import sys

COLS, ROWS = 4, 2


def attribute():
    return {"fg": {"defaultColor": {}}, "bg": {"ansi256": {"code": 4}}, "style": 1, "underline": 0}


def buffer(lines):
    return {
        "lines": [{"cells": [{"text": ["a", "b", "日", " "], "width": 1, "protection": 0,
                              "attribute": 0, "count": COLS}],
                   "wrapped": False, "renderMode": {"single": {}}} for _ in range(lines)],
        "x": 1, "y": 0, "yBase": lines - ROWS if lines else 0, "yDisp": 0, "linesTop": 0,
        "scrollTop": 0, "scrollBottom": ROWS - 1, "marginLeft": 0, "marginRight": COLS - 1,
        "tabStops": [False] * COLS, "savedX": 0, "savedY": 0, "savedAttribute": attribute(),
        "savedModes": [False, False, True, False],
    }


record = {
    "version": 1, "cols": COLS, "rows": ROWS, "normal": buffer(3), "alternate": buffer(0),
    "activeAlternate": False, "modes": {"wraparound": True},
    "integers": {"tabStopWidth": 8, "gcharset": 0, "gLevel": 0, "currentCharProtection": 0,
                 "savedCharProtection": 0, "installedColors": 16, "defaultColors": 256,
                 "ansiColors": 256, "cursorColor": 0},
    "strings": {"title": "t"}, "stringStacks": [[], [], [], []],
    "charsets": ["$null", [97, "x"], "$null", "$null", "$null"], "attribute": attribute(),
    "colors": [[1, 2, 3]] * 530, "keyboardFlags": [0, 0], "keyboardStacks": [[], []],
    "parserState": 0, "parserBuffers": [[], [], [], []], "parserParameters": [], "utf8": [],
    "specialColors": {"0": [1, 2, 3]}, "attributes": [attribute()],
}

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
payload = plistlib.dumps(record, fmt=plistlib.FMT_BINARY)
with open(os.path.join(out, "bare.plist"), "wb") as f:
    f.write(payload)
stream = b"bvx-" + struct.pack("<I", len(payload)) + payload + b"bvx$"
with open(os.path.join(out, "stored.awsn"), "wb") as f:
    f.write(b"AWSN" + struct.pack("<I", len(payload)) + stream)


def lzvn_literals(data):
    """One LZVN block holding `data` as literal runs (0xE0 + length - 16, up to 271 bytes)."""
    ops = bytearray()
    for i in range(0, len(data), 271):
        run = data[i:i + 271]
        ops += bytes([0xE0 | len(run)]) if len(run) < 16 else bytes([0xE0, len(run) - 16])
        ops += run
    ops += b"\x06" + bytes(7)
    return b"bvxn" + struct.pack("<II", len(data), len(ops)) + bytes(ops) + b"bvx$"


with open(os.path.join(out, "lzvn.awsn"), "wb") as f:
    f.write(b"AWSN" + struct.pack("<I", len(payload)) + lzvn_literals(payload))
