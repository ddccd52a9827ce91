#!/usr/bin/env bash
# Puts Quillmesh in the desktop's application menu for this user: a desktop entry and the icon in
# several sizes under $XDG_DATA_HOME. Run as the user who will use it, not as root.
#
#   install-desktop.sh [program]     program: the quillmesh binary (default: the Quillmesh.app
#                                    folder's bin/quillmesh, or this checkout's build)
#   install-desktop.sh --uninstall   removes what the install wrote
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
data="${XDG_DATA_HOME:-$HOME/.local/share}"
entry="$data/applications/quillmesh.desktop"
sizes=(16 24 32 48 64 128 256 512)

icon_file() { echo "$data/icons/hicolor/$1x$1/apps/quillmesh.png"; }

refresh_caches() {
  # Menus pick the entry up by themselves on most desktops; these only speed it up.
  command -v update-desktop-database >/dev/null && update-desktop-database -q "$data/applications" 2>/dev/null || true
  command -v gtk-update-icon-cache >/dev/null && gtk-update-icon-cache -q -t "$data/icons/hicolor" 2>/dev/null || true
}

if [[ "${1:-}" == "--uninstall" ]]; then
  rm -f "$entry"
  for n in "${sizes[@]}"; do rm -f "$(icon_file "$n")"; done
  refresh_caches
  echo "Quillmesh was removed from the application menu."
  exit 0
fi

default_program="$root/build/quillmesh"
[[ -x "$root/bin/quillmesh" ]] && default_program="$root/bin/quillmesh"
program="$(realpath -m "${1:-$default_program}")"
if [[ ! -x "$program" ]]; then
  echo "There is no Quillmesh program at $program. Build it first (bash scripts/build.sh quillmesh) or name it." >&2
  exit 1
fi
case "$program" in
  *[[:space:]\"\'\\\`\$%]*)
    echo "The path $program holds a space or a quote, which a desktop entry cannot start. Move it." >&2
    exit 1 ;;
esac

for n in "${sizes[@]}"; do
  src="$root/assets/icons/quillmesh-$n.png"
  [[ $n == 512 ]] && src="$root/assets/icon.png"
  install -D -m 0644 "$src" "$(icon_file "$n")"
done
mkdir -p "$(dirname "$entry")"
tmp="$(mktemp "$entry.XXXXXX")"
cat >"$tmp" <<ENTRY
[Desktop Entry]
Type=Application
Name=Quillmesh
GenericName=Coding agents
Comment=Run command-line AI coding agents and shells side by side, by project
Exec=$program
Icon=quillmesh
Terminal=false
Categories=Development;
StartupWMClass=Quillmesh
StartupNotify=false
ENTRY
chmod 0644 "$tmp"
mv -f "$tmp" "$entry"
refresh_caches
echo "Quillmesh is in the application menu; it starts $program."
