#!/usr/bin/env python3
"""Independent transcription of the tone-curve table (monotone cubic Hermite, Fritsch-Carlson
limits), written from the algorithm's description and not from the C++ code.

Reads a JSON list of cases {"points": [[x, y], ...], "size": n} on stdin and writes the JSON list
of their tables on stdout."""
import json
import math
import sys


def curve_lut(points, size):
    pts = [p for p in points if isinstance(p, list) and len(p) == 2]
    pts.sort(key=lambda p: p[0])  # Python's sort is stable
    if size <= 0:
        return []
    ramp = lambda k: k / (size - 1) if size > 1 else 0.0
    if len(pts) < 2:
        return [ramp(k) for k in range(size)]
    n = len(pts)
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    h = [max(xs[i + 1] - xs[i], 0.000001) for i in range(n - 1)]
    d = [(ys[i + 1] - ys[i]) / h[i] for i in range(n - 1)]
    m = [0.0] * n
    m[0] = d[0]
    m[n - 1] = d[n - 2]
    for i in range(1, n - 1):
        m[i] = 0.0 if d[i - 1] * d[i] <= 0 else (d[i - 1] + d[i]) / 2
    for i in range(n - 1):
        if abs(d[i]) < 1e-12:
            m[i] = 0.0
            m[i + 1] = 0.0
            continue
        a = m[i] / d[i]
        b = m[i + 1] / d[i]
        if a * a + b * b > 9:
            tau = 3 / math.sqrt(a * a + b * b)
            m[i] = tau * a * d[i]
            m[i + 1] = tau * b * d[i]
    out = []
    for k in range(size):
        t = ramp(k)
        if t <= xs[0]:
            out.append(ys[0])
        elif t >= xs[n - 1]:
            out.append(ys[n - 1])
        else:
            i = next(j for j in range(n - 1) if t <= xs[j + 1])
            u = (t - xs[i]) / h[i]
            v = ((1 - u) ** 2 * (1 + 2 * u) * ys[i] + u * (1 - u) ** 2 * h[i] * m[i]
                 + u * u * (3 - 2 * u) * ys[i + 1] + u * u * (u - 1) * h[i] * m[i + 1])
            out.append(min(max(v, 0.0), 1.0))
    return out


def main():
    cases = json.load(sys.stdin)
    json.dump([curve_lut(c["points"], c["size"]) for c in cases], sys.stdout)


if __name__ == "__main__":
    main()
