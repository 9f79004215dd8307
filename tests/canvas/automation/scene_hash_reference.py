#!/usr/bin/env python3
# The scene hash written out plainly: a 64-bit state from 1469598103934665603, each byte XORed
# in and the state multiplied by 1099511628211 modulo 2^64, shown in lowercase hex. Reads one
# hex-encoded byte string per line on standard input and prints one hash per line.
import sys

for line in sys.stdin.read().splitlines():
    state = 1469598103934665603
    for b in bytes.fromhex(line.strip()):
        state ^= b
        state = (state * 1099511628211) % (1 << 64)
    print(format(state, "x"))
