#!/usr/bin/env python3
"""Runs a program in a pseudo-terminal and records everything it writes with the time of every
read, in the format of tests/fixtures/recordings/README.md, for replay_agent to play back.

  record_pty.py OUT ROWS COLS STEPS_JSON [MAX_PAUSE_MS] -- COMMAND...

STEPS_JSON is a list of steps done in order: {"wait": "text"} waits until the text has been
written (escape sequences left out), {"idle": seconds} waits that long, {"send": "bytes"} types
(the replay waits for the same bytes before going on), {"resize": [ROWS, COLS]} resizes the
terminal and sends SIGWINCH, {"touch": "path"} makes an empty file (the stand-in API lets
requests through), {"end": true} stops. Cursor position and device attribute queries are
answered as a terminal would. With MAX_PAUSE_MS, longer pauses between records are shortened to
it (a wait for the model or for a usage limit's reset plays in a moment).
"""
import fcntl
import json
import os
import pty
import re
import select
import signal
import struct
import sys
import termios
import time

out_path, rows, cols, steps = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), json.loads(sys.argv[4])
max_pause = int(sys.argv[5]) if sys.argv[5] != "--" else None
command = sys.argv[sys.argv.index("--") + 1:]


def escape(data: bytes) -> str:
    text = data.decode("utf-8", "surrogateescape")
    names = {"\\": "\\\\", "\x1b": "\\e", "\r": "\\r", "\n": "\\n", "\x07": "\\a"}
    out = []
    for ch in text:
        o = ord(ch)
        if ch in names:
            out.append(names[ch])
        elif 0xDC80 <= o <= 0xDCFF:  # a byte that is not UTF-8
            out.append("\\x%02x" % (o - 0xDC00))
        elif o < 0x20 or o == 0x7F:
            out.append("\\x%02x" % o)
        else:
            out.append(ch)
    return "".join(out)


def set_size(r, c):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", r, c, 0, 0))


pid, fd = pty.fork()
if pid == 0:
    os.execvp(command[0], command)
set_size(rows, cols)

began = time.monotonic()
lines, seen = ["0 size %d %d" % (rows, cols)], ""
plain = re.compile(r"\x1b\[[0-9;?<>=]*[ -/]*[@-~]|\x1b\][^\x07\x1b]*(\x07|\x1b\\)|\x1b[()][A-Za-z0-9]|\x1b[=>78]")


def ms():
    return round((time.monotonic() - began) * 1000)


def pump(seconds):
    global seen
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
        lines.append("%d out %s" % (ms(), escape(data)))
        if b"\x1b[6n" in data:
            os.write(fd, b"\x1b[1;1R")
        if b"\x1b[c" in data:
            os.write(fd, b"\x1b[?62;22c")
        seen += plain.sub("", data.decode("utf-8", "replace"))


def shortened(records):
    out, last, shift = [], 0, 0
    for record in records:
        at, rest = record.split(" ", 1)
        shift += max(0, int(at) - last - max_pause)
        last = int(at)
        out.append("%d %s" % (last - shift, rest))
    return out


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
        lines.append("%d in %s" % (ms(), escape(data)))
        os.write(fd, data)
    elif "resize" in step:
        set_size(*step["resize"])
        os.kill(pid, signal.SIGWINCH)
        lines.append("%d resize %d %d" % (ms(), *step["resize"]))
    elif "touch" in step:
        open(step["touch"], "w").close()
    elif "end" in step:
        break

if max_pause is not None:
    lines = shortened(lines)
with open(out_path, "w") as f:
    f.write("\n".join(lines) + "\n")
os.kill(pid, 9)
with open(out_path + ".plain", "w") as f:
    f.write(seen)
