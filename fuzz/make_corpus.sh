#!/usr/bin/env bash
# Writes the seed corpora of the fuzz targets from the real shapefiles beside the checkout
# (../shared/realdata). Run once by hand; the seeds are kept in the repository, together with
# the regression inputs of findings (named finding-*), which this script leaves alone.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
realdata=${1:-$here/../../shared/realdata}
corpus=$here/corpus

# Four bytes: the number, little-endian.
le32() {
  local v=$1
  printf "\\x$(printf %02x $((v & 255)))\\x$(printf %02x $(((v >> 8) & 255)))"
  printf "\\x$(printf %02x $(((v >> 16) & 255)))\\x$(printf %02x $(((v >> 24) & 255)))"
}

size() { stat -c %s "$1"; }

# A data-set input: main file, table (or none) and code-page text (or none), as fuzz_input.h lays them out.
dataset_input() {
  local shp=$1 dbf=$2 cpg=$3
  local first second
  first=$(size "$shp")
  [[ -n "$cpg" ]] || first=$((first | 0x80000000))
  if [[ -n "$dbf" ]]; then second=$(size "$dbf"); else second=$((0x80000000)); fi
  le32 "$first"
  le32 "$second"
  cat "$shp"
  [[ -z "$dbf" ]] || cat "$dbf"
  [[ -z "$cpg" ]] || printf '%s' "$cpg"
}

mkdir -p "$corpus/table" "$corpus/dataset" "$corpus/view" "$corpus/diff_main" "$corpus/diff_table"
rm -f "$corpus"/*/seed-*

declare -A seen
for dbf in "$realdata"/goshp/*.dbf "$realdata"/sf/nc.dbf "$realdata"/sf/storms_xyz_feature.dbf; do
  sum=$(md5sum < "$dbf")
  [[ -z "${seen[$sum]:-}" ]] || continue # tables of the same bytes
  seen[$sum]=1
  cat "$dbf" > "$corpus/table/seed-$(basename "$(dirname "$dbf")")-$(basename "$dbf")"
done

# Steering bytes of the view target: a 40 x 30 box, a wheel turn in, a drag, a turn out,
# a refit to another box and a turn in outside the box.
steering='\x27\x1d\x50\x60\x2a\x50\x51\x40\x63\x20\x00\x00'
for shp in "$realdata"/goshp/*.shp "$realdata"/sf/nc.shp "$realdata"/sf/storms_xyz_feature.shp; do
  base=${shp%.shp}
  name=$(basename "$(dirname "$shp")")-$(basename "$base")
  dataset_input "$shp" "$base.dbf" "" > "$corpus/dataset/seed-$name"
  case $name in
    goshp-multipatch|sf-storms_xyz_feature) continue ;; # the view shows nothing of them
  esac
  { printf "$steering"; dataset_input "$shp" "$base.dbf" ""; } > "$corpus/view/seed-$name"
done
# Without a table, and with code-page files that name an encoding or only start a line.
dataset_input "$realdata/goshp/polygon.shp" "" "" > "$corpus/dataset/seed-no-table"
dataset_input "$realdata/goshp/point.shp" "$realdata/goshp/point.dbf" $'1251\r\n' > "$corpus/dataset/seed-cpg-1251"
dataset_input "$realdata/goshp/polyline.shp" "$realdata/goshp/polyline.dbf" 'UTF-8' > "$corpus/dataset/seed-cpg-utf8"
dataset_input "$realdata/goshp/multipoint.shp" "" $'\r\x1a' > "$corpus/dataset/seed-cpg-eof"

# Zip archives: stored and deflated, in folders, with Zip64 records, of one and of several
# shapefiles with their companions.
mkdir -p "$corpus/zip"
rm -f "$corpus"/zip/seed-*
tree=$(mktemp -d)
mkdir -p "$tree/maps/lines"
cp "$realdata"/goshp/point.shp "$realdata"/goshp/point.dbf "$tree/"
cp "$realdata"/goshp/polygon.shp "$tree/maps/POLYGON.SHP"
cp "$realdata"/goshp/polygon.dbf "$tree/maps/polygon.DBF"
cp "$realdata"/goshp/polyline.shp "$realdata"/goshp/polyline.dbf "$tree/maps/lines/"
printf 'UTF-8' > "$tree/maps/lines/polyline.cpg"
(cd "$tree" && zip -q -X -0 "$corpus/zip/seed-stored" point.shp point.dbf \
 && zip -q -X -6 "$corpus/zip/seed-deflated" point.shp point.dbf \
 && zip -q -X -6 -fz "$corpus/zip/seed-zip64" point.shp point.dbf \
 && zip -q -X -r -6 "$corpus/zip/seed-folders" maps)
rm -rf "$tree"

# The differential targets: every real main file and every real table, each once.
for f in "$realdata"/*/*.shp "$realdata"/*/*.dbf; do
  sum=$(md5sum < "$f")
  [[ -z "${seen[diff-$sum]:-}" ]] || continue
  seen[diff-$sum]=1
  name=$(basename "$(dirname "$f")")-$(basename "$f")
  case $f in
    *.shp) cp "$f" "$corpus/diff_main/seed-$name" ;;
    *.dbf) cp "$f" "$corpus/diff_table/seed-$name" ;;
  esac
done
du -sh "$corpus"/*
