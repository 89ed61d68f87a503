#!/usr/bin/env python3
"""Writes the benchmark workloads below DIR with a fixed seed (same bytes every time):
  big/    one 1 GiB file
  small/  20,000 files of 4 KiB in 100 folders
  mixed/  a tree of about 1 GB: many small files, some medium, a few large, nested folders
Usage: make_workloads.py DIR [--only big|small|mixed]"""
import os
import random
import shutil
import sys

SEED = 20261214
CHUNK = 4 * 1024 * 1024


def write_random(path, size, rng):
    with open(path, "wb") as f:
        left = size
        while left > 0:
            n = min(CHUNK, left)
            f.write(rng.randbytes(n))
            left -= n


def big(d, rng):
    os.makedirs(d, exist_ok=True)
    write_random(os.path.join(d, "one-gib.bin"), 1 << 30, rng)


def small(d, rng):
    for folder in range(100):
        sub = os.path.join(d, "f%03d" % folder)
        os.makedirs(sub, exist_ok=True)
        for i in range(200):
            write_random(os.path.join(sub, "s%03d.dat" % i), 4096, rng)


def mixed(d, rng):
    total = 0
    target = 1_000_000_000
    n = 0
    while total < target:
        depth = rng.randint(0, 3)
        parts = ["d%d" % rng.randint(0, 9) for _ in range(depth)]
        folder = os.path.join(d, *parts)
        os.makedirs(folder, exist_ok=True)
        pick = rng.random()
        if pick < 0.85:
            size = rng.randint(0, 64 * 1024)
        elif pick < 0.99:
            size = rng.randint(1 << 20, 10 << 20)
        else:
            size = rng.randint(50 << 20, 200 << 20)
        size = min(size, target - total) if total + size > target else size
        write_random(os.path.join(folder, "m%05d.bin" % n), size, rng)
        total += size
        n += 1


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    root = sys.argv[1]
    only = sys.argv[3] if len(sys.argv) > 3 and sys.argv[2] == "--only" else None
    for name, make in (("big", big), ("small", small), ("mixed", mixed)):
        if only and only != name:
            continue
        if os.path.isdir(os.path.join(root, name)):
            continue  # already there (same seed, same bytes)
        partial = os.path.join(root, name + ".partial")
        if os.path.isdir(partial):
            shutil.rmtree(partial)
        make(partial, random.Random("%d-%s" % (SEED, name)))
        os.rename(partial, os.path.join(root, name))
    return 0


if __name__ == "__main__":
    sys.exit(main())
