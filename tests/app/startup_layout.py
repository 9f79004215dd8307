#!/usr/bin/env python3
"""What a start reads lies together in the built program: its code, or its read-only data.

The link places the functions its ordering list names (cmake/startup-order.txt) first; those of
them the program still has must then fill one stretch of the code about as long as they are,
not lie spread over the whole of it as they do in the order of the object files (where a bare
start keeps some 1,100 pages of code resident instead of some 150). The data objects the data
list names (cmake/startup-data-order.txt) likewise fill one stretch at the start of .rodata. A
list so stale that few of its names are left is reported as skipped: remake it with
scripts/startup-order (or scripts/startup-data-order).

Usage: startup_layout.py PICTAVO ORDER_LIST [--data]
Exits 0 when the layout holds, 77 when the list is too stale to tell, else 1."""
import subprocess
import sys

PROGRAM, ORDER = sys.argv[1], sys.argv[2]
DATA = "--data" in sys.argv[3:]
SKIPPED = 77
# What is checked: the output section, the symbol kinds nm gives its objects, what they are
# called, how few of them tell, and how much padding alignment may add to each.
SECTION = ".rodata" if DATA else ".text"
KINDS = "rR" if DATA else "tTwW"
WHAT = "data objects" if DATA else "functions"
FEWEST = 20 if DATA else 100
REMAKE = "scripts/startup-data-order" if DATA else "scripts/startup-order"


def sections():
    """The address ranges of the program's output sections, by name."""
    out = subprocess.run(["readelf", "-SW", PROGRAM], capture_output=True, text=True,
                         check=True).stdout
    ranges = {}
    for line in out.splitlines():
        fields = line.replace("[ ", "[").split()
        if len(fields) > 7 and fields[1].startswith("."):
            address, size = int(fields[3], 16), int(fields[5], 16)
            ranges[fields[1]] = (address, address + size)
    return ranges


def symbols():
    """Every symbol of the checked kinds with a size: name -> list of (address, size) (local
    names repeat)."""
    out = subprocess.run(["nm", "--defined-only", "-S", PROGRAM], capture_output=True,
                         text=True, check=True).stdout
    found = {}
    for line in out.splitlines():
        fields = line.split()
        if len(fields) == 4 and fields[2] in KINDS:
            found.setdefault(fields[3], []).append((int(fields[0], 16), int(fields[1], 16)))
    return found


def main():
    with open(ORDER) as f:
        listed = [line.strip() for line in f if line.strip() and not line.startswith("#")]
    have = symbols()
    where = sections()[SECTION]
    placed = [(address, size) for name in listed for address, size in have.get(name, [])
              if where[0] <= address < where[1] and size > 0]
    if len(placed) < FEWEST:
        print(f"only {len(placed)} of the {len(listed)} listed {WHAT} are in the program's "
              f"{SECTION}: the list is stale ({REMAKE} remakes it)")
        return SKIPPED
    total = sum(size for _, size in placed)
    first = min(address for address, _ in placed)
    last = max(address + size for address, size in placed)
    span = last - first
    print(f"{len(placed)} listed {WHAT} in {SECTION}, {total // 1024} KB, over "
          f"{span // 1024} KB from {first - where[0]:#x} past the start of {SECTION}")
    # Alignment pads each function to 16 bytes (a table to 32 at most): twice their size is
    # room enough.
    if span > 2 * total + 65536:
        print(f"FAIL: the listed {WHAT} are spread over {span // 1024} KB, not laid out "
              f"together (is the ordering list given to the link?)")
        return 1
    if first - where[0] > 65536:
        print(f"FAIL: the listed {WHAT} start {(first - where[0]) // 1024} KB into {SECTION}, "
              f"not at its start")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
