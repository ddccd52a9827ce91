#!/usr/bin/env python3
"""What one more terminal tab costs: the program's resident memory with two shell tabs against one,
each tab having printed 20,000 lines (5,000 kept in its scrollback), beside the same for a second
tmux window (history-limit 5000). Run by hand on a display (Xvfb is fine):

    xvfb-run -a -s "-screen 0 3200x2000x24" env LIBGL_ALWAYS_SOFTWARE=1 \\
        python3 bench/tab_memory.py --binary build/quillmesh

Lines: `seq 20000` (short numbers) and lines of 78 characters. Each figure is the median of --runs
runs; the resident set is VmRSS of the program (or the tmux server) itself, read once output settled.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import tempfile
import time

from window_bench import Program, write_script

LINES = {
    "seq 20000": "seq 20000",
    "78-character lines": "seq -f '%06g the quick brown fox jumps over the lazy dog, then naps by the river bank' 20000",
}


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def program_rss(args, tabs, command):
    root = tempfile.mkdtemp(prefix="qm-tabmem-")
    shell = os.path.join(root, "shell")
    write_script(shell, f"{command}\nexec sleep 100000\n")
    p = Program(args.binary, root, tabs, shell)
    time.sleep(args.settle)
    rss = rss_kib(p.pid)
    p.stop()
    shutil.rmtree(root, ignore_errors=True)
    return rss


def tmux_rss(windows, command):
    sock = f"qm-tabmem-{os.getpid()}-{time.monotonic_ns()}"
    conf = tempfile.NamedTemporaryFile("w", suffix=".conf", delete=False)
    conf.write("set -g history-limit 5000\n")
    conf.close()
    tmux = ["tmux", "-L", sock, "-f", conf.name]
    subprocess.run(tmux + ["new-session", "-d", "-x", "200", "-y", "50", f"{command}; exec sleep 100000"], check=True)
    for _ in range(windows - 1):
        subprocess.run(tmux + ["new-window", "-d", f"{command}; exec sleep 100000"], check=True)
    time.sleep(3)
    pid = int(subprocess.run(tmux + ["display", "-p", "#{pid}"], capture_output=True, text=True).stdout)
    rss = rss_kib(pid)
    subprocess.run(tmux + ["kill-server"])
    os.unlink(conf.name)
    return rss


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", default="build/quillmesh")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--settle", type=float, default=8)
    args = ap.parse_args()
    args.binary = os.path.abspath(args.binary)
    for name, command in LINES.items():
        ours = statistics.median(program_rss(args, 2, command) - program_rss(args, 1, command)
                                 for _ in range(args.runs))
        theirs = statistics.median(tmux_rss(2, command) - tmux_rss(1, command) for _ in range(args.runs))
        print(f"{name}: one more tab {ours / 1024:.2f} MiB, one more tmux window {theirs / 1024:.2f} MiB")


if __name__ == "__main__":
    main()
