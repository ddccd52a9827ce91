#!/usr/bin/env bash
# Installs every Debian package Quillmesh needs. Idempotent: when all are there it only checks.
# Without root and without sudo it names the missing packages and the line for an administrator.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mapfile -t wanted < <(grep -vE '^\s*(#|$)' "$here/packages.txt")
missing=()
for pkg in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
((${#missing[@]})) || exit 0

ask_admin() {
  cat >&2 <<MSG
setup: $1
Ask an administrator to install them with:

  apt-get install --no-install-recommends ${missing[*]}

then run this again.
MSG
  exit 1
}

SUDO=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null ||
    ask_admin "Quillmesh needs Debian packages that are not installed: ${missing[*]}.
Installing them takes root, and this machine has no sudo."
  SUDO=(sudo)
fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq && "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null ||
  ask_admin "installing the missing packages failed (${missing[*]})."
