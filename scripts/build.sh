#!/usr/bin/env bash
# Configures and builds into build/ (Ninja, RelWithDebInfo).
#   JOBS=n                 compile at most n files at once (default: every core)
#   QUILLMESH_WERROR=ON    warnings in the project's own code fail the build (CI sets it); the
#                          choice is kept in build/ until it is given again
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/jobs.sh"
args=(-S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo)
[[ -z "${QUILLMESH_WERROR:-}" ]] || args+=("-DQUILLMESH_WERROR=$QUILLMESH_WERROR")
cmake "${args[@]}" >/dev/null
cmake --build "$root/build" -j"$jobs"
