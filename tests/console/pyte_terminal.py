#!/usr/bin/env python3
"""Runs COMMAND (with sh -c) on a pseudo-terminal of WIDTH x ROWS whose
terminal is pyte: everything the program writes is fed to pyte, and what
pyte answers (the cursor position report) goes back to the program as a
terminal's answer would. STEPS, one argument each, play the part of the
person at the keyboard, in order:

  wait:TEXT   until TEXT shows on the screen (at most 20 s)
  sleep:MS    let MS milliseconds pass
  keys:TEXT   type TEXT (Python escapes: \\r is Enter, \\x1b[A the Up key)
  late:MS     from now on, answer MS milliseconds after the question

Once the steps are done, waits for the command to end. Prints the screen,
each row without its trailing blanks, then the cursor's row and column
(from 1), then the command's exit status.
Usage: pyte_terminal.py WIDTH ROWS COMMAND [STEP...]"""
import codecs
import fcntl
import os
import select
import struct
import subprocess
import sys
import termios
import time

import pyte

width, rows, command = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
steps = sys.argv[4:]


class Screen(pyte.Screen):
    """Keeps its answers for the loop below to send."""

    def __init__(self, *args):
        super().__init__(*args)
        self.answers = []

    def write_process_input(self, data):
        self.answers.append(data.encode("ascii"))


screen = Screen(width, rows)
stream = pyte.ByteStream(screen)
master, slave = os.openpty()
fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, width, 0, 0))
env = dict(os.environ, TERM="xterm", LANG="C.UTF-8", LC_ALL="C.UTF-8")
child = subprocess.Popen(["sh", "-c", command], stdin=slave, stdout=slave, stderr=slave, env=env,
                         start_new_session=True, preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
os.close(slave)

late = 0.0
pending = []  # (time to send, bytes)
hung_up = False


def pump(timeout):
    """Feeds pyte what arrives within `timeout` seconds, and sends its answers when they are due."""
    global hung_up
    end = time.monotonic() + timeout
    while True:
        now = time.monotonic()
        for due, data in [p for p in pending if p[0] <= now]:
            os.write(master, data)
            pending.remove((due, data))
        left = end - now
        if left <= 0 or hung_up:
            return
        if pending:
            left = min(left, max(0.0, min(p[0] for p in pending) - now))
        ready, _, _ = select.select([master], [], [], left)
        if ready:
            try:
                data = os.read(master, 65536)
            except OSError:
                data = b""
            if not data:
                hung_up = True
                return
            stream.feed(data)
            for answer in screen.answers:
                pending.append((time.monotonic() + late, answer))
            screen.answers.clear()


def shows(text):
    return any(text in line for line in screen.display)


for step in steps:
    kind, _, value = step.partition(":")
    if kind == "wait":
        deadline = time.monotonic() + 20
        while not shows(value) and not hung_up and time.monotonic() < deadline:
            pump(0.05)
    elif kind == "sleep":
        pump(int(value) / 1000)
    elif kind == "keys":
        os.write(master, codecs.decode(value, "unicode_escape").encode("latin-1"))
    elif kind == "late":
        late = int(value) / 1000
    else:
        sys.exit(f"unknown step {step}")

deadline = time.monotonic() + 30
while child.poll() is None and time.monotonic() < deadline:
    pump(0.05)
pump(0.2)
status = child.wait(timeout=5)
out = [line.rstrip() for line in screen.display]
out.append(f"{screen.cursor.y + 1} {screen.cursor.x + 1}")
out.append(f"{status}")
sys.stdout.buffer.write(("\n".join(out) + "\n").encode("utf-8"))
