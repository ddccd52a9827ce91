#!/usr/bin/env python3
"""Time from launch to the first frame, and to the first frame showing the shell prompt of a
restored tab, beside alacritty's first frame. Run by hand on a display (Xvfb is fine), as root
(the alacritty side counts buffer swaps with a perf uprobe):

    xvfb-run -a -s "-screen 0 1600x1000x24" env LIBGL_ALWAYS_SOFTWARE=1 \\
        python3 bench/first_frame.py --binary build/quillmesh --runs 8

(`nice -n -15` in front evens out a busy machine somewhat; give the load average with figures.)

Each run has a fresh home, so Mesa's shader cache is cold for both programs, as on the first start
after an install. --warm-gl-cache keeps one cache for every run of both (after one unmeasured
run of each), as on every later start.

Each run starts this program (each --binary given) on a fresh data folder holding one project with
one shell tab, then alacritty with the same shell, one after the other. The shell is bash behind a wrapper that
stamps the time its first prompt is written. This program's frames come from QUILLMESH_FRAME_LOG
(swap time and start time of each frame): the prompt frame is the first one started after the
prompt was written. alacritty's first frame is its first glXSwapBuffers/eglSwapBuffers, seen
through perf uprobes (made here when missing and removed at the end if this script made them).
"""
import argparse
import json
import os
import shutil
import signal
import statistics
import subprocess
import tempfile
import time

LIBS = {"probe_libGLX:glXSwapBuffers": ("/usr/lib/x86_64-linux-gnu/libGLX.so.0", "glXSwapBuffers"),
        "probe_libEGL:eglSwapBuffers": ("/usr/lib/x86_64-linux-gnu/libEGL.so.1", "eglSwapBuffers")}

# Tool probes run without a terminal and stay plain bash; the tab's shell stamps its first prompt.
SHELL = r"""#!/bin/bash
[ -t 1 ] || exec /bin/bash "$@"
export PROMPT_COMMAND='[ -s "$BENCH_DIR/prompt" ] || echo $EPOCHREALTIME > "$BENCH_DIR/prompt"'
exec /bin/bash "$@"
"""


def monotonic_of_realtime(stamp):
    return float(stamp) - (time.time() - time.monotonic())


def read_prompt(root, timeout=10):
    path = os.path.join(root, "prompt")
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            with open(path) as f:
                text = f.read().strip()
            if text:
                return monotonic_of_realtime(text.replace(",", "."))
        except OSError:
            pass
        time.sleep(0.01)
    return None


GL_CACHE = None  # MESA_SHADER_CACHE_DIR shared by every run, with --warm-gl-cache


def environment(root):
    home = os.path.join(root, "home")
    os.makedirs(home, exist_ok=True)
    shell = os.path.join(root, "shell")
    with open(shell, "w") as f:
        f.write(SHELL)
    os.chmod(shell, 0o755)
    env = dict(os.environ, HOME=home, SHELL=shell, BENCH_DIR=root,
               XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_DATA_HOME=os.path.join(home, ".local/share"),
               XDG_CACHE_HOME=os.path.join(home, ".cache"), QUILLMESH_NPM_REGISTRY="http://127.0.0.1:9")
    if GL_CACHE:
        env["MESA_SHADER_CACHE_DIR"] = GL_CACHE
    return env


def stop(proc):
    proc.send_signal(signal.SIGTERM)
    try:
        proc.wait(timeout=20)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def run_quillmesh(binary, seconds):
    root = tempfile.mkdtemp(prefix="qm-first-frame-")
    env = environment(root)
    data, project = os.path.join(root, "data"), os.path.join(root, "project")
    os.makedirs(data)
    os.makedirs(project)
    state = {"projects": [{"name": "bench", "path": project, "active_tab": 0,
                           "tabs": [{"id": 1, "title": "Terminal 1", "kind": "Shell"}]}],
             "active": 0, "next_id": 2}
    with open(os.path.join(data, "state.json"), "w") as f:
        json.dump(state, f)
    with open(os.path.join(data, "window"), "w") as f:
        f.write("0 0 1400 900\n")
    log = os.path.join(root, "frames.log")
    env.update(QUILLMESH_DATA_DIR=data, QUILLMESH_FRAME_LOG=log)
    t0 = time.monotonic()
    proc = subprocess.Popen([binary], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    prompt = read_prompt(root)
    time.sleep(seconds)
    stop(proc)
    frames = []
    with open(log) as f:
        for line in f:
            end, start = (int(v) / 1000 for v in line.split())
            frames.append((end, start))
    shutil.rmtree(root, ignore_errors=True)
    first = frames[0][0] - t0 if frames else None
    shown = next((end - t0 for end, start in frames if prompt is not None and start >= prompt), None)
    return first, shown, None if prompt is None else prompt - t0


def perf_swaps(pid_of, start):
    """Starts perf recording buffer swaps; returns a function that stops it and gives the swap
    times (CLOCK_MONOTONIC) of the process `pid_of()`."""
    out = tempfile.mktemp(prefix="qm-perf-", suffix=".data")
    events = [e for e in LIBS if probe_exists(e)]
    args = ["perf", "record", "-q", "-k", "CLOCK_MONOTONIC", "-a", "-o", out]
    for e in events:
        args += ["-e", e]
    perf = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(0.5)  # perf is recording
    start()

    def finish():
        perf.send_signal(signal.SIGINT)
        perf.wait()
        script = subprocess.run(["perf", "script", "-i", out, "-F", "pid,time"], capture_output=True, text=True)
        os.unlink(out)
        pid = pid_of()
        times = []
        for line in script.stdout.splitlines():
            fields = line.split()
            if len(fields) >= 2 and fields[0] == str(pid):
                times.append(float(fields[1].rstrip(":")))
        return sorted(times)
    return finish


def probe_exists(event):
    listed = subprocess.run(["perf", "probe", "-l"], capture_output=True, text=True).stdout
    return event in listed


def run_alacritty(seconds):
    root = tempfile.mkdtemp(prefix="qm-first-frame-alacritty-")
    env = environment(root)
    box = {}

    def start():
        box["t0"] = time.monotonic()
        box["proc"] = subprocess.Popen(["alacritty", "-e", env["SHELL"], "-l", "-i"], env=env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    finish = perf_swaps(lambda: box["proc"].pid, start)
    time.sleep(1 + seconds)
    stop(box["proc"])
    swaps = finish()
    shutil.rmtree(root, ignore_errors=True)
    return swaps[0] - box["t0"] if swaps else None


def load_average():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def summary(name, values):
    values = [v for v in values if v is not None]
    if not values:
        return f"{name}: no value"
    ms = [v * 1000 for v in values]
    return f"{name}: min {min(ms):.0f} ms, median {statistics.median(ms):.0f} ms ({' '.join(f'{v:.0f}' for v in ms)})"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", action="append", help="the program (repeat to compare builds); build/quillmesh")
    parser.add_argument("--runs", type=int, default=8)
    parser.add_argument("--seconds", type=float, default=1.5, help="how long each program runs after its prompt")
    parser.add_argument("--no-alacritty", action="store_true")
    parser.add_argument("--warm-gl-cache", action="store_true", help="one Mesa shader cache for all runs, warmed first")
    args = parser.parse_args()
    global GL_CACHE
    if args.warm_gl_cache:
        GL_CACHE = tempfile.mkdtemp(prefix="qm-first-frame-gl-cache-")
    made = []
    if not args.no_alacritty:
        for event, (lib, symbol) in LIBS.items():
            if not probe_exists(event) and os.path.exists(lib):
                if subprocess.run(["perf", "probe", "-q", "-x", lib, symbol]).returncode == 0:
                    made.append(event)
    binaries = args.binary or ["build/quillmesh"]
    results = {b: ([], [], []) for b in binaries}
    alacritty, loads = [], []
    try:
        if GL_CACHE:
            for binary in binaries:
                run_quillmesh(binary, args.seconds)
            if not args.no_alacritty:
                run_alacritty(args.seconds)
        for run in range(args.runs):
            loads.append(load_average())
            for binary in binaries:
                for values, value in zip(results[binary], run_quillmesh(binary, args.seconds)):
                    values.append(value)
            if not args.no_alacritty:
                alacritty.append(run_alacritty(args.seconds))
    finally:
        for event in made:
            subprocess.run(["perf", "probe", "-q", "-d", event])
        if GL_CACHE:
            shutil.rmtree(GL_CACHE, ignore_errors=True)
    print(f"{args.runs} runs, load average before each: {'; '.join(loads)}")
    for binary, (firsts, shown, prompts) in results.items():
        print(summary(f"{binary}: first frame", firsts))
        print(summary(f"{binary}: first frame with the prompt", shown))
        print(summary(f"{binary}: the shell wrote its prompt", prompts))
    if not args.no_alacritty:
        print(summary("alacritty: first frame", alacritty))


if __name__ == "__main__":
    main()
