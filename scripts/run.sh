#!/usr/bin/env bash
# Sets up, builds and starts Quillmesh. Arguments are passed to the program.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  cat <<MSG
Quillmesh is built, but this machine has no graphical display (neither DISPLAY nor WAYLAND_DISPLAY is set),
so its window cannot open here. To see what it draws, take a screenshot on a virtual display instead:

  xvfb-run -a -s "-screen 0 1600x1000x24" $root/build/quillmesh --screenshot /tmp/quillmesh.png
MSG
  exit 1
fi
if [[ $(id -u) -eq 0 ]]; then
  echo "Quillmesh runs as root here, so its shells and agents will too. Start it as your own user instead." >&2
fi
exec "$root/build/quillmesh" "$@"
