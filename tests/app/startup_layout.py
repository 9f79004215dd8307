#!/usr/bin/env python3
"""The functions a start runs lie together in the built program.

The link places the functions its ordering list names (cmake/startup-order.txt) first; those of
them the program still has must then fill one stretch of the code about as long as they are,
not lie spread over the whole of it as they do in the order of the object files (where a bare
start keeps some 1,100 pages of code resident instead of some 150). A list so stale that few of
its names are left is reported as skipped: remake it with scripts/startup-order.

Usage: startup_layout.py PICTAVO ORDER_LIST
Exits 0 when the layout holds, 77 when the list is too stale to tell, else 1."""
import subprocess
import sys

PROGRAM, ORDER = sys.argv[1], sys.argv[2]
SKIPPED = 77


def code_sections():
    """The address ranges of the program's code output sections, by name."""
    out = subprocess.run(["readelf", "-SW", PROGRAM], capture_output=True, text=True,
                         check=True).stdout
    ranges = {}
    for line in out.splitlines():
        fields = line.replace("[ ", "[").split()
        if len(fields) > 7 and fields[1].startswith(".text"):
            address, size = int(fields[3], 16), int(fields[5], 16)
            ranges[fields[1]] = (address, address + size)
    return ranges


def functions():
    """Every function with a size: name -> list of (address, size) (local names repeat)."""
    out = subprocess.run(["nm", "--defined-only", "-S", PROGRAM], capture_output=True,
                         text=True, check=True).stdout
    found = {}
    for line in out.splitlines():
        fields = line.split()
        if len(fields) == 4 and fields[2] in "tTwW":
            found.setdefault(fields[3], []).append((int(fields[0], 16), int(fields[1], 16)))
    return found


def main():
    with open(ORDER) as f:
        listed = [line.strip() for line in f if line.strip() and not line.startswith("#")]
    have = functions()
    text = code_sections()[".text"]
    placed = [(address, size) for name in listed for address, size in have.get(name, [])
              if text[0] <= address < text[1] and size > 0]
    if len(placed) < 100:
        print(f"only {len(placed)} of the {len(listed)} listed functions are in the program's "
              f".text: the list is stale (scripts/startup-order remakes it)")
        return SKIPPED
    total = sum(size for _, size in placed)
    first = min(address for address, _ in placed)
    last = max(address + size for address, size in placed)
    span = last - first
    print(f"{len(placed)} listed functions in .text, {total // 1024} KB of code, over "
          f"{span // 1024} KB from {first - text[0]:#x} past the start of .text")
    # Alignment pads each function to 16 bytes: twice their size is room enough.
    if span > 2 * total + 65536:
        print(f"FAIL: the listed functions are spread over {span // 1024} KB, not laid out "
              f"together (is the ordering list given to the link?)")
        return 1
    if first - text[0] > 65536:
        print(f"FAIL: the listed functions start {(first - text[0]) // 1024} KB into .text, "
              f"not at its start")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
