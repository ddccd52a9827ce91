#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang into build-fuzz/ (coverage, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each once over its saved inputs in fuzz/corpus/: the proof
# that the fuzzing build still builds and starts. Without clang it says so and does nothing.
#   JOBS=n   compile at most n files at once (default: every core)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/jobs.sh"
if ! command -v clang >/dev/null || ! command -v clang++ >/dev/null; then
  echo "fuzz-check: clang is not installed, so the fuzzing harnesses were not built."
  exit 0
fi
build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DQUILLMESH_FUZZ=ON >/dev/null
cmake --build "$build" -j"$jobs"

# What a harness writes (crash inputs, unpacked archives) lands in a scratch folder, never here.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
for source in "$root"/fuzz/targets/*.cpp; do
  name="$(basename "$source" .cpp)"
  inputs=("$root/fuzz/corpus/$name"/*)
  [[ -e "${inputs[0]}" ]] || { echo "fuzz-check: fuzz/corpus/$name holds no inputs" >&2; exit 1; }
  if ! (cd "$scratch" && "$build/fuzz/fuzz_$name" "${inputs[@]}") >"$scratch/$name.log" 2>&1; then
    cat "$scratch/$name.log" >&2
    echo "fuzz-check: fuzz_$name failed on its corpus (fuzz/corpus/$name)" >&2
    exit 1
  fi
  echo "fuzz-check: fuzz_$name passed its saved inputs (${#inputs[@]})"
done
