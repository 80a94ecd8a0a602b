#!/usr/bin/env python3
"""Feeds the bytes on standard input to pyte, a terminal emulator, on a
screen of WIDTH x ROWS, and prints what it shows: each row without its
trailing blanks, then the cursor's row and column (from 1). With a resize,
the screen takes its new size after the first OFFSET bytes, as a window
resized while they arrive.
Usage: pyte_screen.py WIDTH ROWS [OFFSET NEW_WIDTH NEW_ROWS]"""
import sys

import pyte

width, rows = int(sys.argv[1]), int(sys.argv[2])
screen = pyte.Screen(width, rows)
stream = pyte.ByteStream(screen)
data = sys.stdin.buffer.read()
if len(sys.argv) > 3:
    offset, width, rows = int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
    stream.feed(data[:offset])
    screen.resize(rows, width)
    data = data[offset:]
stream.feed(data)
out = [line.rstrip() for line in screen.display]
out.append(f"{screen.cursor.y + 1} {screen.cursor.x + 1}")
sys.stdout.buffer.write(("\n".join(out) + "\n").encode("utf-8"))
