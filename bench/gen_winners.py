#!/usr/bin/env python3
"""Writes a game directory for the benchmarks: VXM.CFG with 100 points per
rank and WINNERS.VXM of N records (varied names and points, some star rows,
CR LF line ends). Usage: gen_winners.py DIR N"""
import os
import random
import sys

directory, count = sys.argv[1], int(sys.argv[2])
os.makedirs(directory, exist_ok=True)
with open(os.path.join(directory, "VXM.CFG"), "wb") as cfg:
    cfg.write(b"".join(b"setting %d\r\n" % i for i in range(1, 25)) + b"100\r\nend\r\n")
rng = random.Random(count)
first = [b"Ann", b"Brannoc", b"Cy", b"Dorwen", b"Elspeth", b"Fenn", b"Gareth", b"Hild", b"Ysolde", b"Kell"]
last = [b"Ashdown", b"of Stormreach", b"Varr", b"the Bold", b"Blackwater", b"Ironhand", b"", b"Grey"]
with open(os.path.join(directory, "WINNERS.VXM"), "wb") as out:
    lines = []
    for i in range(count):
        roll = rng.random()
        if roll < 0.05:
            points = rng.randint(2000, 6000)      # star rows
        elif roll < 0.10:
            points = -rng.randint(1, 500)
        else:
            points = rng.randint(0, 1999)
        name = rng.choice(first) + b" " + rng.choice(last)
        if i % 7 == 0:
            name += b" %d" % i
        lines.append(b"%d,%s\r\n" % (points, name.strip()))
        if len(lines) >= 10000:
            out.write(b"".join(lines))
            lines = []
    out.write(b"".join(lines))
