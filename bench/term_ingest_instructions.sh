#!/bin/sh
# Instructions spent inside term::Screen::feed per pass over bench_term's 8 MiB streams
# (agent-like and line-by-line, fed in the reader's 64 KiB blocks), counted by callgrind: a
# figure that does not move with the machine's load, unlike BM_Screen's times.
# Usage: bench/term_ingest_instructions.sh [build/bench/bench_term]
set -eu
bench=${1:-build/bench/bench_term}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for arg in 0 1; do
    valgrind --tool=callgrind --callgrind-out-file="$out/cg.$arg" --toggle-collect='term::Screen::feed*' \
        "$bench" --benchmark_filter="BM_Screen/$arg\$" --benchmark_min_time=0.001 --benchmark_format=json \
        >"$out/json.$arg" 2>/dev/null
    python3 - "$out/json.$arg" "$out/cg.$arg" "$arg" <<'EOF'
import json, re, sys
iterations = json.load(open(sys.argv[1]))["benchmarks"][0]["iterations"]
total = int(re.search(r"^summary: (\d+)", open(sys.argv[2]).read(), re.M).group(1))
name = "agent-like" if sys.argv[3] == "0" else "line-by-line"
print(f"{name}: {total / iterations / 1e6:.1f} M instructions per 8 MiB")
EOF
done
