#!/usr/bin/env python3
"""A second, independent implementation of the unknown-command message, for cross-checking.

Usage: suggest_reference.py NAMES_FILE QUERIES_FILE
Prints one message per query line. Queries are ASCII here, so characters are code points."""
import sys


def levenshtein(a, b):
    if not a:
        return len(b)
    if not b:
        return len(a)
    prev = list(range(len(b) + 1))
    for i, ca in enumerate(a, 1):
        cur = [i]
        for j, cb in enumerate(b, 1):
            cur.append(min(prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (ca != cb)))
        prev = cur
    return prev[-1]


def message(name, catalogue):
    q = name.lower().replace("_", "")
    if q:
        for n in catalogue:
            if n.lower() == q:
                return f"unknown cmd '{name}' — did you mean '{n}'? (command names are camelCase)"
    base = (f"unknown cmd '{name}'. Command names are the camelCase control commands listed by "
            "`manifest` (e.g. addText), not MCP tool names (pictavo_add_text → addText)")
    if len(q) < 3:
        return base
    limit = max(1, min(3, len(q) // 4))
    near = sorted((levenshtein(n.lower(), q), n) for n in catalogue)
    near = [n for d, n in near if d <= limit]
    if near:
        text = f"unknown cmd '{name}' — did you mean '{near[0]}'?"
        if len(near) > 1:
            text += " (or: " + ", ".join(near[1:5]) + ")"
        return text
    similar = sorted(n for n in catalogue if q in n.lower())
    return base + (". Similar: " + ", ".join(similar[:6]) if similar else "")


def main():
    catalogue = open(sys.argv[1], encoding="utf-8").read().split()
    for line in open(sys.argv[2], encoding="utf-8").read().splitlines():
        print(message(line, catalogue))


main()
