#!/usr/bin/env bash
# Sets up, builds and runs every test. Tests that need a display run on Xvfb. Arguments go to
# CTest (-R regex, -L label). JOBS=n builds and tests n at a time (default: every core).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/jobs.sh"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
cd "$root/build"
# A large virtual screen keeps the X pointer outside the 1440x900 window.
exec xvfb-run -a -s "-screen 0 3200x2000x24" \
  env LIBGL_ALWAYS_SOFTWARE=1 ctest --output-on-failure -j"$jobs" "$@"
