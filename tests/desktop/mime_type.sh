#!/usr/bin/env bash
# The MIME package, installed into a temporary data folder beside a copy of the system's
# MIME packages, makes xdg-mime call a main file application/x-esri-shape by its name and,
# without the .shp extension, by its content; other files, the index file beside it among
# them (its header is the main file's), are not. Checked with both
# backends xdg-mime uses: File::MimeInfo (no desktop) and GIO (GNOME).
#   mime_type.sh MIME_PACKAGE SAMPLE.shp
set -euo pipefail
source "$(dirname "$0")/keyfile.sh"
package=$1 sample=$2
need_tool update-mime-database shared-mime-info
need_tool xdg-mime xdg-utils
need_tool mimetype libfile-mimeinfo-perl
need_tool gio libglib2.0-bin

tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
# The system's packages, but not one of ours that an installed quenby may have put there.
mkdir -p "$tmp/system/mime/packages" "$tmp/home/mime/packages" "$tmp/files"
find /usr/share/mime/packages -name '*.xml' ! -name "$(basename "$package")" \
  -exec cp {} "$tmp/system/mime/packages/" \;
update-mime-database "$tmp/system/mime" 2>/dev/null
cp "$package" "$tmp/home/mime/packages/"

files=$tmp/files
cp "$sample" "$files/counties.shp"
cp "$sample" "$files/counties"                         # main file without its extension
head -c 200 "$sample" > "$files/header-only"            # a header and the start of a record
cp "${sample%.shp}.shx" "$files/counties.shx"           # the index: the same header, then offsets
cp "${sample%.shp}.shx" "$files/index"
printf '\x00\x00\x27\x0a' > "$files/file-code-only"     # the file code, nothing else
head -c 100 "$sample" | tr '\000' '\001' > "$files/not-a-header"
printf 'plain text\n' > "$files/notes.txt"
printf 'plain text\n' > "$files/damaged.shp"          # named as a main file: the name decides

# query DESKTOP FILE: the type xdg-mime gives FILE with only the temporary folders.
query() {
  env -i PATH="$PATH" HOME="$tmp" XDG_DATA_HOME="$tmp/home" XDG_DATA_DIRS="$tmp/system" \
      XDG_CURRENT_DESKTOP="$1" xdg-mime query filetype "$files/$2"
}
expect_types() {   # expect_types DESKTOP then pairs FILE TYPE ('other' = anything else)
  local desktop=$1; shift
  while [[ $# -gt 0 ]]; do
    local got; got=$(query "$desktop" "$1")
    if [[ $2 == other ]]; then
      [[ $got != application/x-esri-shape ]] || fail "${desktop:-generic}: $1 is $got"
    else
      [[ $got == "$2" ]] || fail "${desktop:-generic}: $1 is '$got', expected $2"
    fi
    shift 2
  done
}

# Without our package the extensionless main file is unknown: what follows tests the package.
expect_types "" counties other
update-mime-database "$tmp/home/mime" 2>/dev/null
for desktop in "" GNOME; do
  expect_types "$desktop" \
    counties.shp application/x-esri-shape \
    damaged.shp application/x-esri-shape \
    counties application/x-esri-shape \
    header-only application/x-esri-shape \
    counties.shx other \
    index other \
    file-code-only other \
    not-a-header other \
    notes.txt text/plain
done
echo "application/x-esri-shape recognised by name and by content"
