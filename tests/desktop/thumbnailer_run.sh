#!/usr/bin/env bash
# The thumbnailer's Exec line, expanded as a file manager expands it and run as a thumbnailer
# is run (no display, a bare environment), writes a PNG of the requested size. Two inputs:
# a main file with its companions in a folder whose name has a space (Nemo, Caja), and the
# main file alone under another name, which is all GNOME's sandbox lets the thumbnailer see.
# Exits 77 (skipped) while quenby-render is not built.
#   thumbnailer_run.sh THUMBNAILER_FILE RENDER_DIR SAMPLE.shp
set -euo pipefail
source "$(dirname "$0")/keyfile.sh"
file=$1 render_dir=$2 sample=$3
if [[ -z "$render_dir" ]]; then
  echo "quenby-render is not built: skipped"
  exit 77
fi
need_tool file file

tmp=$(mktemp -d); trap 'chmod -R u+w "$tmp"; rm -rf "$tmp"' EXIT
mkdir -p "$tmp/North Carolina" "$tmp/sandbox" "$tmp/out"
for ext in shp shx dbf prj; do cp "${sample%.shp}.$ext" "$tmp/North Carolina/counties.$ext"; done
cp "$sample" "$tmp/sandbox/gnome-desktop-file-to-thumbnail.shp"
chmod -R a-w "$tmp/North Carolina" "$tmp/sandbox"

exec_line=$(key_value "$file" "Thumbnailer Entry" Exec)
try_exec=$(key_value "$file" "Thumbnailer Entry" TryExec)
path="$render_dir:/usr/bin:/bin"
PATH=$path command -v "$try_exec" >/dev/null || fail "TryExec $try_exec is not found in $path"

# thumbnail INPUT SIZE: runs the expanded Exec line and checks the PNG it writes.
thumbnail() {
  local input=$1 size=$2 output="$tmp/out/thumbnail-$2.png" word kind
  # Split the line into words first, then replace the field codes in each word, so that a
  # path with spaces stays one argument.
  local words argv=()
  read -r -a words <<<"$exec_line"
  for word in "${words[@]}"; do
    word=${word//%i/$input}; word=${word//%o/$output}; word=${word//%s/$size}; word=${word//%%/%}
    argv+=("$word")
  done
  (cd / && env -i PATH="$path" HOME="$tmp" "${argv[@]}") || fail "'${argv[*]}' exited $?"
  kind=$(file -b "$output")
  [[ $kind == "PNG image data, $size x $size"* ]] || fail "${argv[*]} gave: $kind"
}
thumbnail "$tmp/North Carolina/counties.shp" 128
thumbnail "$tmp/sandbox/gnome-desktop-file-to-thumbnail.shp" 256
echo "thumbnails written by: $exec_line"
