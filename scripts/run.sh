#!/usr/bin/env bash
# Sets up, builds and starts Quillmesh. Arguments are passed to the program.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
shot="xvfb-run -a -s \"-screen 0 1600x1000x24\" $root/build/quillmesh --screenshot /tmp/quillmesh.png"
no_display=
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  no_display=1
  cat <<MSG
This machine has no graphical display (neither DISPLAY nor WAYLAND_DISPLAY is set), so Quillmesh's
window cannot open here. It is built all the same, so that you can take a screenshot on a virtual
display afterwards.
MSG
fi
bash "$root/scripts/setup.sh"
# Only the program: the tests and benchmarks are built by scripts/test.sh.
bash "$root/scripts/build.sh" quillmesh
if [[ -n "$no_display" ]]; then
  cat <<MSG
Quillmesh is built. To see what it draws, take a screenshot on a virtual display:

  $shot
MSG
  exit 1
fi
if [[ $(id -u) -eq 0 ]]; then
  echo "Quillmesh runs as root here, so its shells and agents will too. Start it as your own user instead." >&2
fi
exec "$root/build/quillmesh" "$@"
