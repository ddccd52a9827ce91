#!/usr/bin/env bash
# Makes a release: the relocatable Quillmesh.app folder from a Release build, its archive
# Quillmesh-<version>-linux-<arch>.zip with the archive's .sha256 and, given the private signing
# key, the archive's .sig and the latest.json feed: everything the release site serves.
#
#   scripts/package.sh [--key signing-key.pem] [--site https://host/] [--notes notes.md] [--out dir]
#
# --site also builds the program for that site (by default the build's QUILLMESH_UPDATE_SITE).
# The key must be the private half of the public key the program is built with.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$root/dist"
build="$root/build-release"
key="" site="" notes=""
while (($#)); do
  case "$1" in
    --key) key="$2"; shift 2 ;;
    --site) site="$2"; shift 2 ;;
    --notes) notes="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    *) echo "package: unknown argument $1" >&2; exit 2 ;;
  esac
done
[[ -z "$key" || -r "$key" ]] || { echo "package: cannot read the key $key" >&2; exit 2; }
[[ -z "$notes" || -r "$notes" ]] || { echo "package: cannot read the notes $notes" >&2; exit 2; }

build_release() {
  local args=(-S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLMESH_TESTS=OFF -DQUILLMESH_BENCH=OFF)
  [[ -n "$site" ]] && args+=("-DQUILLMESH_UPDATE_SITE=$site")
  cmake "${args[@]}" >/dev/null
  cmake --build "$build" --target quillmesh -j"${JOBS:-3}"
  [[ -n "$site" ]] || site="$(sed -n 's/^QUILLMESH_UPDATE_SITE:STRING=//p' "$build/CMakeCache.txt")"
}

# Everything the application folder holds. Add further files here, below the two it needs.
assemble_app() {
  local app="$1"
  install -D -m 755 -s "$build/quillmesh" "$app/bin/quillmesh"
  install -D -m 644 "$build/app.json" "$app/app.json"
  # What puts the folder's program in the desktop's application menu: Quillmesh.app/scripts/install-desktop.sh
  install -D -m 755 "$root/scripts/install-desktop.sh" "$app/scripts/install-desktop.sh"
  install -D -m 644 "$root/assets/icon.png" "$app/assets/icon.png"
  for icon in "$root"/assets/icons/quillmesh-*.png; do install -D -m 644 "$icon" "$app/assets/icons/$(basename "$icon")"; done
}

# The archive holds the one folder at its top; links stay links.
zip_app() {
  local stage="$1" zip="$2"
  rm -f "$zip"
  (cd "$stage" && zip -qry -X "$zip" Quillmesh.app)
  (cd "$(dirname "$zip")" && sha256sum "$(basename "$zip")" >"$(basename "$zip").sha256")
}

# The raw Ed25519 signature over the archive's bytes, in Base64.
sign() {
  local zip="$1"
  openssl pkeyutl -sign -rawin -inkey "$key" -in "$zip" | base64 -w0 >"$zip.sig"
  openssl pkey -in "$key" -pubout | cmp -s - "$(sed -n 's/^QUILLMESH_UPDATE_KEY:FILEPATH=//p' "$build/CMakeCache.txt")" ||
    echo "package: warning: the key is not the one this build trusts; the program will refuse the update" >&2
}

write_feed() {
  local zip="$1" version="$2" name
  name="$(basename "$zip")"
  jq -n --arg version "$version" --arg zip "$site$name" --arg sha "$site$name.sha256" \
    --rawfile notes "${notes:-/dev/null}" --argjson size "$(stat -c %s "$zip")" \
    '{version: $version, zip_url: $zip, sha_url: $sha, notes: $notes, size: $size}' >"$out/latest.json"
}

build_release
version="$(jq -r .version "$build/app.json")"
zip="$out/Quillmesh-$version-linux-$(uname -m).zip"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
mkdir -p "$out"
assemble_app "$stage/Quillmesh.app"
zip_app "$stage" "$zip"
echo "package: $zip"
if [[ -n "$key" ]]; then
  sign "$zip"
  write_feed "$zip" "$version"
  echo "package: $zip.sig, $out/latest.json"
fi
