#!/usr/bin/env python3
"""Writes capture.wav, the short "pop" played when a capture is taken.

A falling sine (900 Hz to 480 Hz) with a quick attack and an exponential decay, 130 ms,
44.1 kHz, 16-bit mono. Run it again to change the sound; the file is kept in the repository so the
build needs no generator.
"""
import math
import struct
import sys
import wave

RATE = 44100
LENGTH = 0.13


def samples():
    phase = 0.0
    count = int(RATE * LENGTH)
    for i in range(count):
        t = i / RATE
        frequency = 900.0 - (900.0 - 480.0) * (t / LENGTH)
        phase += 2 * math.pi * frequency / RATE
        attack = min(1.0, t / 0.004)
        decay = math.exp(-t / 0.035)
        yield int(0.6 * 32767 * attack * decay * math.sin(phase))


def main(path):
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", s) for s in samples()))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "capture.wav")
