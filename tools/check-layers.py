#!/usr/bin/env python3
"""Fails when a source file includes a header of a library later in the layer
order, so the direction of the libraries stays as the folders show it.

Usage: check-layers.py [source root]
"""
import os
import re
import sys

# Bottom first. A file belongs to the longest folder of this list that its
# path starts with.
ORDER = ["core", "controls", "grid", "report", "grid/import", "sysmgmt/refdata", "sysmgmt/rights",
         "sysmgmt/office", "contract/master", "contract/pact", "contract/arap",
         "contract/reports", "app"]
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def rank_of(path):
    best, best_len = -1, 0
    for i, folder in enumerate(ORDER):
        if path.startswith(folder + "/") and len(folder) > best_len:
            best, best_len = i, len(folder)
    return best


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    os.chdir(root)
    faults = []
    for top in sorted({f.split("/")[0] for f in ORDER}):
        for folder, _, files in os.walk(top):
            for name in sorted(files):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(folder, name)
                own = rank_of(path)
                if own < 0:
                    continue
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for inc in INCLUDE.findall(text):
                    # An include is resolved beside the including file first,
                    # as the compiler does, then from the source root.
                    beside = os.path.normpath(os.path.join(folder, inc))
                    target = beside if os.path.exists(beside) else os.path.normpath(inc)
                    if not os.path.exists(target):
                        continue
                    theirs = rank_of(target)
                    if theirs > own:
                        faults.append(f"{path} includes {target} "
                                      f"({ORDER[own]} may not use {ORDER[theirs]})")
    for line in faults:
        print(line)
    if faults:
        return 1
    print("layering: every include points down the layer order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
