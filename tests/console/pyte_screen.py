#!/usr/bin/env python3
"""Feeds the bytes on standard input to pyte, a terminal emulator, on a
screen of WIDTH x ROWS, and prints what it shows: each row without its
trailing blanks, then the cursor's row and column (from 1).
Usage: pyte_screen.py WIDTH ROWS"""
import sys

import pyte

width, rows = int(sys.argv[1]), int(sys.argv[2])
screen = pyte.Screen(width, rows)
pyte.ByteStream(screen).feed(sys.stdin.buffer.read())
out = [line.rstrip() for line in screen.display]
out.append(f"{screen.cursor.y + 1} {screen.cursor.x + 1}")
sys.stdout.buffer.write(("\n".join(out) + "\n").encode("utf-8"))
