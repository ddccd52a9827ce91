#!/usr/bin/env bash
# Configures and builds into build/ (Ninja, RelWithDebInfo). Arguments name the targets to build
# (scripts/run.sh builds only the program, `quillmesh`); without any, everything is built, the
# tests, benchmarks and fuzzing replays included.
#   JOBS=n                 compile at most n files at once (default: every core)
#   QUILLMESH_WERROR=ON    warnings in the project's own code fail the build (CI sets it); the
#                          choice is kept in build/ until it is given again
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/jobs.sh"
args=(-S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo)
[[ -z "${QUILLMESH_WERROR:-}" ]] || args+=("-DQUILLMESH_WERROR=$QUILLMESH_WERROR")
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake "${args[@]}" >/dev/null
cmake --build "$root/build" -j"$jobs" "${targets[@]}"
