#!/usr/bin/env python3
"""Runs a program in a pseudo-terminal and records everything it writes with the time of every
write, for tests/fixtures/replay-agent to play back.

  record_pty.py OUT ROWS COLS STEPS_JSON -- COMMAND...

STEPS_JSON is a list of steps done in order: {"wait": "text"} waits until the text has been
written (escape sequences left out), {"idle": seconds} waits that long, {"send": "bytes"} types
(a section mark in the recording: the replay waits for the same bytes before going on),
{"touch": "path"} makes an empty file (the stand-in API lets requests through),
{"end": true} stops. Every output line of OUT is "DELAY_MS<TAB>BYTES", with the bytes escaped
as \\xNN for control characters, backslash and bytes that are not UTF-8.
"""
import fcntl
import json
import os
import pty
import re
import select
import struct
import sys
import termios
import time

out_path, rows, cols, steps = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), json.loads(sys.argv[4])
command = sys.argv[sys.argv.index("--") + 1:]


def escape(data: bytes) -> str:
    text = data.decode("utf-8", "surrogateescape")
    out = []
    for ch in text:
        o = ord(ch)
        if 0xDC80 <= o <= 0xDCFF:
            out.append("\\x%02x" % (o - 0xDC00))
        elif o < 0x20 or o == 0x7F or ch == "\\":
            out.append("\\x%02x" % o)
        else:
            out.append(ch)
    return "".join(out)


pid, fd = pty.fork()
if pid == 0:
    os.execvp(command[0], command)
fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))

lines, seen = [], ""
last = time.monotonic()
plain = re.compile(r"\x1b\[[0-9;?<>=]*[ -/]*[@-~]|\x1b\][^\x07\x1b]*(\x07|\x1b\\)|\x1b[()][A-Za-z0-9]|\x1b[=>78]")


def pump(seconds):
    global last, seen
    end = time.monotonic() + seconds
    while True:
        left = end - time.monotonic()
        if left <= 0:
            return
        r, _, _ = select.select([fd], [], [], left)
        if not r:
            continue
        try:
            data = os.read(fd, 65536)
        except OSError:
            return
        if not data:
            return
        now = time.monotonic()
        lines.append("%d\t%s" % (round((now - last) * 1000), escape(data)))
        last = now
        seen += plain.sub("", data.decode("utf-8", "replace"))


for step in steps:
    if "wait" in step:
        deadline = time.monotonic() + step.get("timeout", 60)
        start = len(seen)
        # The tools move the cursor instead of writing spaces: compare without white space.
        want = "".join(step["wait"].split())
        while want not in "".join(seen[max(0, start - 2000):].split()) and time.monotonic() < deadline:
            pump(0.1)
        if want not in "".join(seen.split()):
            print("never saw %r" % step["wait"], file=sys.stderr)
    elif "idle" in step:
        pump(step["idle"])
    elif "send" in step:
        data = step["send"].encode()
        lines.append("> " + escape(data))
        os.write(fd, data)
        last = time.monotonic()
    elif "touch" in step:
        open(step["touch"], "w").close()
    elif "end" in step:
        break

with open(out_path, "w") as f:
    f.write("\n".join(lines) + "\n")
os.kill(pid, 9)
with open(out_path + ".plain", "w") as f:
    f.write(seen)
