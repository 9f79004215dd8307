#!/usr/bin/env python3
"""The peer of the blob writer: json.dumps(sort_keys=True, separators=(",", ":")) of the blob's
values, as many times as asked; prints the nanoseconds per blob."""
import json
import sys
import time

values = json.loads(sys.stdin.read())
n = int(sys.argv[1])
start = time.perf_counter_ns()
for _ in range(n):
    json.dumps(values, sort_keys=True, separators=(",", ":"), ensure_ascii=False)
print((time.perf_counter_ns() - start) / n)
