#!/usr/bin/env python3
"""Writes a game directory for the benchmarks: VXM.CFG with 100 points per
rank and WINNERS.VXM of N records (varied names and points, some star rows,
CR LF line ends).
Usage: gen_winners.py DIR N [--quoted] [--lf] [--per-rank TEXT]
  --quoted          every name between double quotes
  --lf              LF line ends instead of CR LF
  --per-rank TEXT   the 25th configuration field instead of 100 (2.5, say);
                    the points are scaled with it, so the ranks stay the same"""
import os
import random
import sys

args = sys.argv[1:]
quoted = "--quoted" in args
lf = "--lf" in args
per_rank = b"100"
if "--per-rank" in args:
    per_rank = args[args.index("--per-rank") + 1].encode()
    del args[args.index("--per-rank"):args.index("--per-rank") + 2]
args = [a for a in args if a not in ("--quoted", "--lf")]
directory, count = args[0], int(args[1])
line_end = b"\n" if lf else b"\r\n"
os.makedirs(directory, exist_ok=True)
with open(os.path.join(directory, "VXM.CFG"), "wb") as cfg:
    cfg.write(b"".join(b"setting %d\r\n" % i for i in range(1, 25)) + per_rank + b"\r\nend\r\n")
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
        if per_rank != b"100":
            points = int(points * float(per_rank) / 100)
        name = name.strip()
        if quoted:
            name = b'"' + name + b'"'
        lines.append(b"%d,%s%s" % (points, name, line_end))
        if len(lines) >= 10000:
            out.write(b"".join(lines))
            lines = []
    out.write(b"".join(lines))
