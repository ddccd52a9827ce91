#!/usr/bin/env python3
"""Frames and CPU of the real program, run by hand on a display (Xvfb is fine):

    xvfb-run -a -s "-screen 0 3200x2000x24" env LIBGL_ALWAYS_SOFTWARE=1 \\
        python3 bench/window_bench.py --binary build/quillmesh --streams DIR [scenario ...]

Scenarios: idle (10 live shell tabs, nothing happens), hidden (8 busy tabs behind an idle one),
flood (`cat` of the plain stream in the one visible tab), ingest (the mixed and the plain stream
at 200x50 in this program, in alacritty and through bench/pty_drain, a reader that keeps nothing
and so shows what the kernel's pseudo-terminal carries at most; one after the other), typing
(keystroke to echo on screen, here and in alacritty: see `typing`). DIR holds
mixed.txt and plain.txt (written by gen-streams.py). Frames come from QUILLMESH_FRAME_LOG, CPU time from
/proc/<pid>/stat of the terminal process itself (its children not included).
"""
import argparse
import ctypes
import random
import statistics
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

TICK = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK


def context_switches(pid):
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def write_script(path, body):
    with open(path, "w") as f:
        f.write("#!/bin/bash\n" + body)
    os.chmod(path, 0o755)


class Program:
    """The program with one project of `tabs` shell tabs in a fresh data folder."""

    def __init__(self, binary, root, tabs, shell, size=(1400, 900), hide_sidebar=False, compose=True):
        self.root = root
        home, data, project = (os.path.join(root, d) for d in ("home", "data", "project"))
        for d in (home, data, project):
            os.makedirs(d, exist_ok=True)
        state = {
            "projects": [{"name": "bench", "path": project, "active_tab": 0,
                          "tabs": [{"id": i + 1, "title": f"Terminal {i + 1}", "kind": "Shell", "compose": compose}
                                   for i in range(tabs)]}],
            "active": 0, "next_id": tabs + 1, "hide_sidebar": hide_sidebar,
        }
        with open(os.path.join(data, "state.json"), "w") as f:
            json.dump(state, f)
        with open(os.path.join(data, "window"), "w") as f:
            f.write(f"0 0 {size[0]} {size[1]}\n")
        self.frame_log = os.path.join(root, "frames.log")
        env = dict(os.environ, HOME=home, QUILLMESH_DATA_DIR=data, QUILLMESH_FRAME_LOG=self.frame_log, SHELL=shell,
                   XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_DATA_HOME=os.path.join(home, ".local/share"),
                   XDG_CACHE_HOME=os.path.join(home, ".cache"), BENCH_DIR=root,
                   QUILLMESH_NPM_REGISTRY="http://127.0.0.1:9")
        self.proc = subprocess.Popen([binary], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.pid = self.proc.pid
        self.perf_frames = None

    def stop(self):
        self.proc.send_signal(signal.SIGTERM)
        try:
            self.proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()

    def frames_between(self, t0, t1):
        if self.perf_frames is not None:
            return self.perf_frames
        with open(self.frame_log) as f:
            stamps = [int(line.split()[0]) for line in f if line.strip()]
        return sum(1 for s in stamps if t0 * 1000 <= s <= t1 * 1000)


class PerfFrames:
    """Counts glfwSwapBuffers calls with a uprobe, for a binary without the frame log. Needs
    `perf probe -x <libglfw.so.3> glfwSwapBuffers` once, as root."""

    def __init__(self, pid):
        self.proc = subprocess.Popen(["perf", "stat", "-x", ",", "-e", "probe_libglfw:glfwSwapBuffers", "-p", str(pid)],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        time.sleep(0.2)

    def stop(self):
        self.proc.send_signal(signal.SIGINT)
        _, err = self.proc.communicate()
        for line in err.splitlines():
            if "glfwSwapBuffers" in line:
                return int(line.split(",")[0])
        return -1


PERF = False


def window(program, seconds):
    """Frames, CPU % and context switches per second of the program over `seconds`."""
    perf = PerfFrames(program.pid) if PERF else None
    t0, c0, s0 = time.monotonic(), cpu_seconds(program.pid), context_switches(program.pid)
    time.sleep(seconds)
    t1, c1, s1 = time.monotonic(), cpu_seconds(program.pid), context_switches(program.pid)
    program.perf_frames = perf.stop() if perf else None
    return t0, t1, 100 * (c1 - c0) / (t1 - t0), (s1 - s0) / (t1 - t0)


def steady(args, what, tabs, shell_body, seconds):
    """`tabs` tabs whose shell is /bin/bash or the script `shell_body`, measured after the warm-up."""
    root = tempfile.mkdtemp(prefix="qm-bench-")
    shell = "/bin/bash"
    if shell_body:
        shell = os.path.join(root, "shell")
        write_script(shell, shell_body)
    p = Program(args.binary, root, tabs, shell)
    time.sleep(args.warmup)
    t0, t1, cpu, switches = window(p, seconds)
    p.stop()
    frames = p.frames_between(t0, t1)
    print(f"{what}, {t1 - t0:.0f} s: {frames} frames ({frames / (t1 - t0):.2f}/s), "
          f"CPU {cpu:.2f} %, {switches:.0f} context switches/s")
    shutil.rmtree(root, ignore_errors=True)


def idle(args):
    steady(args, "idle, 10 shell tabs", 10, None, args.seconds)


# Shells the program starts without a terminal (tool probes) are plain bash.
NOT_A_TAB = r"""[ -t 1 ] || exec /bin/bash "$@"
"""

# The first tab (the first started: lowest pid) idles; the others print like a busy agent.
BUSY_SHELL = NOT_A_TAB + r"""
touch "$BENCH_DIR/tab.$$"
sleep 1
first=$(ls "$BENCH_DIR" | sed -n 's/^tab\.//p' | sort -n | head -1)
if [ "$first" = "$$" ]; then exec /bin/bash -l -i; fi
while :; do
  for i in $(seq 1 40); do printf '\e[32m%5d\e[0m compiling module_%d.rs ... \e[1mok\e[0m %s\n' $i $RANDOM "$(date +%T.%N)"; done
  sleep 0.02
done
"""


def hidden(args):
    steady(args, "8 busy tabs hidden behind an idle one", 9, BUSY_SHELL, args.busy_seconds)


# Waits for the go file, then cats the stream and notes the wall time; the size is noted first, once
# the window has the size asked for (a loaded machine takes a while to lay it out) or after 30 s.
CAT_SHELL = NOT_A_TAB + r"""
for i in $(seq 1 300); do [ "$(stty size)" = "$BENCH_SIZE" ] && break; sleep 0.1; done
sleep 1; stty size > "$BENCH_DIR/size.tmp"; mv "$BENCH_DIR/size.tmp" "$BENCH_DIR/size"
while [ ! -e "$BENCH_DIR/go" ]; do sleep 0.05; done
s=$(date +%s%N); cat "$BENCH_STREAM"; e=$(date +%s%N)
echo "$s $e" > "$BENCH_DIR/done.tmp"; mv "$BENCH_DIR/done.tmp" "$BENCH_DIR/done"
exec sleep 3600
"""


SETTLE = 2.5  # seconds after the cat in which the terminal's CPU still counts (its last frames)


def run_cat(start, pid_of, root, stream):
    """Starts a terminal, waits for its shell, cats the stream: the size, the cat's wall time,
    the terminal's CPU from the start until SETTLE after the cat, and that window."""
    os.environ["BENCH_STREAM"] = stream
    runner = start()
    pid = pid_of(runner)
    while not os.path.exists(os.path.join(root, "size")):
        time.sleep(0.05)
    time.sleep(2)
    with open(os.path.join(root, "size")) as f:
        size = f.read().strip()
    perf = PerfFrames(pid) if PERF and isinstance(runner, Program) else None
    t0, c0 = time.monotonic(), cpu_seconds(pid)
    open(os.path.join(root, "go"), "w").close()
    done = os.path.join(root, "done")
    while not os.path.exists(done):
        time.sleep(0.01)
    time.sleep(SETTLE)
    t1, c1 = time.monotonic(), cpu_seconds(pid)
    if perf:
        runner.perf_frames = perf.stop()
    with open(done) as f:
        s, e = (int(v) for v in f.read().split())
    return runner, size, (e - s) / 1e9, c1 - c0, (t0, t1)


def cat_in_program(args, stream, size=None, binary=None):
    root = tempfile.mkdtemp(prefix="qm-bench-cat-")
    shell = os.path.join(root, "cat-shell")
    write_script(shell, CAT_SHELL)
    geometry = size or (args.width, args.height)
    p, rows_cols, wall, cpu, (t0, t1) = run_cat(
        lambda: Program(binary or args.binary, root, 1, shell, geometry, hide_sidebar=True, compose=False), lambda p: p.pid,
        root, stream)
    p.stop()
    frames = p.frames_between(t0, t1)
    shutil.rmtree(root, ignore_errors=True)
    return rows_cols, wall, cpu, frames


def cat_in_command(stream, command):
    """The cat through another terminal: `command(shell)` is its command line running `shell`."""
    root = tempfile.mkdtemp(prefix="qm-bench-other-")
    shell = os.path.join(root, "cat-shell")
    write_script(shell, CAT_SHELL)
    env = dict(os.environ, BENCH_DIR=root, BENCH_STREAM=stream)
    start = lambda: subprocess.Popen(command(shell), env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    other, rows_cols, wall, cpu, _ = run_cat(start, lambda o: o.pid, root, stream)
    other.terminate()
    other.wait()
    shutil.rmtree(root, ignore_errors=True)
    return rows_cols, wall, cpu


def cat_in_alacritty(stream):
    return cat_in_command(stream, lambda shell: ["alacritty", "-o", "window.dimensions.columns=200", "-o",
                                                 "window.dimensions.lines=50", "-e", shell])


def cat_in_drain(args, stream):
    """The same cat through a reader that keeps nothing: the most the pseudo-terminal carries."""
    return cat_in_command(stream, lambda shell: [args.drain, "50", "200", shell])


def flood(args):
    stream = os.path.join(args.streams, "plain.txt")
    size, wall, cpu, frames = cat_in_program(args, stream)
    print(f"cat of plain.txt in the visible tab ({size}): {wall:.2f} s, then {SETTLE} s to settle: {frames} frames, "
          f"{cpu:.2f} s CPU")


def ingest(args):
    """Each stream in the program (and in --baseline, another build of it), in alacritty and through
    the drain, one after the other in each of --rounds rounds; with several rounds, their medians."""
    programs = [("quillmesh", args.binary)] + ([("baseline", args.baseline)] if args.baseline else [])
    for name in ("mixed.txt", "plain.txt"):
        stream = os.path.join(args.streams, name)
        runs = {}
        for r in range(args.rounds):
            for who, binary in programs:
                size, wall, cpu, frames = cat_in_program(args, stream, binary=binary)
                runs.setdefault(who, []).append((wall, cpu))
                print(f"{name} round {r + 1}: {who} ({size}) {wall:.2f} s wall, {cpu:.2f} s CPU (to {SETTLE} s after), "
                      f"{frames} frames")
            a_size, a_wall, a_cpu = cat_in_alacritty(stream)
            runs.setdefault("alacritty", []).append((a_wall, a_cpu))
            print(f"{name} round {r + 1}: alacritty ({a_size}) {a_wall:.2f} s wall, {a_cpu:.2f} s CPU")
            if os.path.exists(args.drain):
                d_size, d_wall, d_cpu = cat_in_drain(args, stream)
                runs.setdefault("drain", []).append((d_wall, d_cpu))
                print(f"{name} round {r + 1}: a reader keeping nothing ({d_size}) {d_wall:.2f} s wall, {d_cpu:.2f} s CPU")
            sys.stdout.flush()
        median = {who: (statistics.median(w for w, _ in v), statistics.median(c for _, c in v)) for who, v in runs.items()}
        a_wall, a_cpu = median["alacritty"]
        for who, (wall, cpu) in median.items():
            print(f"{name} median of {args.rounds}: {who} {wall:.2f} s wall, {cpu:.2f} s CPU; "
                  f"wall ratio {wall / a_wall:.2f}, CPU ratio {cpu / a_cpu:.2f} to alacritty")
        sys.stdout.flush()


class Screen:
    """The display seen as a client would: pixels of a region, and keys typed through XTest."""

    class Image(ctypes.Structure):
        _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                    ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                    ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                    ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]

    def __init__(self):
        self.x = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XGetImage.restype = ctypes.POINTER(Screen.Image)
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                     ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x.XDestroyImage.argtypes = [ctypes.POINTER(Screen.Image)]
        self.x.XStringToKeysym.restype = ctypes.c_ulong
        self.x.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.display = self.x.XOpenDisplay(None)
        if not self.display:
            sys.exit("no display: run under xvfb-run")
        self.root = self.x.XDefaultRootWindow(self.display)

    def grab(self, x, y, w, h):
        image = self.x.XGetImage(self.display, self.root, x, y, w, h, 0xFFFFFFFF, 2)  # ZPixmap
        data = ctypes.string_at(image.contents.data, image.contents.bytes_per_line * h)
        self.x.XDestroyImage(image)
        return data

    def changed_rows(self, before, after, w, h):
        """First and last changed pixel row and column between two grabs of a w×h region."""
        line = len(before) // h
        rows = [r for r in range(h) if before[r * line:(r + 1) * line] != after[r * line:(r + 1) * line]]
        if not rows:
            return None
        cols = [c for c in range(w) for r in rows if before[r * line + 4 * c:r * line + 4 * c + 4] !=
                after[r * line + 4 * c:r * line + 4 * c + 4]]
        return rows[0], rows[-1], min(cols), max(cols)

    def point(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        self.x.XFlush(self.display)

    def key(self, name, ctrl=False):
        code = self.x.XKeysymToKeycode(self.display, self.x.XStringToKeysym(name.encode()))
        control = self.x.XKeysymToKeycode(self.display, self.x.XStringToKeysym(b"Control_L"))
        if ctrl:
            self.xtst.XTestFakeKeyEvent(self.display, control, 1, 0)
        self.xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
        self.xtst.XTestFakeKeyEvent(self.display, code, 0, 0)
        if ctrl:
            self.xtst.XTestFakeKeyEvent(self.display, control, 0, 0)
        self.x.XFlush(self.display)


# A plain bash with a short prompt, in both terminals.
TYPING_SHELL = NOT_A_TAB + r"""
export PS1='$ '
exec /bin/bash --norc --noprofile -i
"""

TYPING_LINE = 40  # characters typed on one line before it is cleared (unmeasured)


def typing_run(screen, keys, area, settle):
    """Types `keys` characters into the terminal that fills `area` (x, y, w, h of the screen) and
    returns the milliseconds from each key press to the first change of the cursor's row."""
    ax, ay, aw, ah = area
    screen.point(ax + aw // 2, ay + ah // 2)
    time.sleep(settle)
    # Where the echo shows: the rows one typed character changes.
    before = screen.grab(ax, ay, aw, ah)
    screen.key("x")
    time.sleep(0.5)
    found = screen.changed_rows(before, screen.grab(ax, ay, aw, ah), aw, ah)
    screen.key("BackSpace")
    time.sleep(0.3)
    if not found:
        sys.exit("typing: no echo seen on the screen")
    top, bottom = max(found[0] - 2, 0), min(found[1] + 2, ah - 1)
    band = (ax, ay + top, aw, bottom - top + 1)
    letters = "abcdefghijklmnopqrstuvwxyz"
    times = []
    sent = []  # when each measured key was sent
    typed = 0
    while len(times) < keys:
        if typed == TYPING_LINE:
            screen.key("u", ctrl=True)
            time.sleep(0.3)
            typed = 0
        # A pause as between a person's keys, long enough for the last echo's frames to be done.
        time.sleep(random.uniform(0.08, 0.16))
        base = screen.grab(*band)
        start = time.monotonic()
        screen.key(letters[typed % len(letters)])
        sent.append(start)
        typed += 1
        while True:
            now = time.monotonic()
            if screen.grab(*band) != base:
                times.append((now - start) * 1000)
                break
            if now - start > 1:
                print("  no echo within 1 s; skipped")
                break
    screen.key("u", ctrl=True)
    return times, sent


def typing_figures(name, times):
    times = sorted(times)
    p90 = times[int(0.9 * (len(times) - 1))]
    return (f"{name}: median {statistics.median(times):.1f} ms, p90 {p90:.1f} ms, min {times[0]:.1f}, "
            f"max {times[-1]:.1f} ({len(times)} keys)")


def typing_in_program(screen, args, binary, root, shell, size):
    """Keys into the program; prints when the frame that showed each key started and swapped."""
    p = Program(binary, root, 1, shell, size, hide_sidebar=True, compose=False)
    times, sent = typing_run(screen, args.keys, (0, 0) + size, args.warmup)
    p.stop()
    with open(p.frame_log) as f:
        frames = [tuple(int(v) for v in line.split()) for line in f if line.strip()]
    os.remove(p.frame_log)
    starts, swaps = [], []
    for t in sent:
        shown = next(((swap, start) for swap, start in frames if start >= t * 1000 - 1), None)
        if shown:
            starts.append(shown[1] - t * 1000)
            swaps.append(shown[0] - t * 1000)
    if starts:
        print(f"  its frames (ms after the key, whole ms): start median {statistics.median(starts):.0f}, "
              f"swap median {statistics.median(swaps):.0f}, swap p90 {sorted(swaps)[int(0.9 * (len(swaps) - 1))]:.0f}")
    return times


def typing(args):
    """Keystroke to echo: a key typed with XTest into a shell tab, and the time until the row of the
    cursor changes on the display, read back with XGetImage as fast as it answers (about 0.2 ms a
    read on Xvfb). The same in alacritty (apt-get install alacritty) with the same shell, one after the
    other (and in --baseline, another build of the program), in each of --rounds rounds. Both windows
    sit at the top-left corner of the screen, 1080x840 pixels each (alacritty's 120x40 cells)."""
    screen = Screen()
    random.seed(1)
    root = tempfile.mkdtemp(prefix="qm-bench-typing-")
    shell = os.path.join(root, "shell")
    write_script(shell, TYPING_SHELL)
    size = (1080, 840)  # what alacritty's 120x40 cells take with its default font: the same pixels to fill
    programs = [("quillmesh", args.binary)] + ([("baseline", args.baseline)] if args.baseline else [])
    every = {}
    for r in range(args.rounds):
        for who, binary in programs:
            times = typing_in_program(screen, args, binary, root, shell, size)
            every.setdefault(who, []).extend(times)
            print(f"round {r + 1}: " + typing_figures(who, times))
            sys.stdout.flush()
        other = subprocess.Popen(["alacritty", "-o", "window.position.x=0", "-o", "window.position.y=0", "-o",
                                  f"window.dimensions.columns=120", "-o", "window.dimensions.lines=40", "-e", shell],
                                 env=dict(os.environ, BENCH_DIR=root), stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        theirs, _ = typing_run(screen, args.keys, (0, 0) + size, args.warmup)
        other.terminate()
        other.wait()
        every.setdefault("alacritty", []).extend(theirs)
        print(f"round {r + 1}: " + typing_figures("alacritty", theirs))
        sys.stdout.flush()
    if args.rounds > 1:
        for who, times in every.items():
            print(f"all {args.rounds} rounds: " + typing_figures(who, times))
    shutil.rmtree(root, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", default="build/quillmesh")
    ap.add_argument("--streams", default="/tmp/streams")
    ap.add_argument("--seconds", type=float, default=60)
    ap.add_argument("--busy-seconds", type=float, default=20)
    ap.add_argument("--warmup", type=float, default=8)
    ap.add_argument("--width", type=int, default=1234, help="window width giving 200 columns")
    ap.add_argument("--height", type=int, default=830, help="window height giving 50 rows")
    ap.add_argument("--drain", default="build/bench/pty_drain", help="the reader that keeps nothing (bench/pty_drain.cpp)")
    ap.add_argument("--keys", type=int, default=150, help="keystrokes measured in each terminal (typing)")
    ap.add_argument("--baseline", help="another build of the program, measured beside it (ingest, typing)")
    ap.add_argument("--rounds", type=int, default=1, help="alternating rounds of ingest and typing; medians")
    ap.add_argument("--perf", action="store_true", help="count frames with a uprobe (a binary without the log)")
    ap.add_argument("scenarios", nargs="*", default=["idle", "hidden", "flood", "ingest"])
    args = ap.parse_args()
    args.binary = os.path.abspath(args.binary)
    if args.baseline:
        args.baseline = os.path.abspath(args.baseline)
    global PERF
    PERF = args.perf
    os.environ["BENCH_SIZE"] = "50 200"  # rows and columns the streams are cat at
    for name in args.scenarios:
        {"idle": idle, "hidden": hidden, "flood": flood, "ingest": ingest, "typing": typing}[name](args)
        sys.stdout.flush()


if __name__ == "__main__":
    main()
