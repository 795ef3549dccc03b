#!/usr/bin/env bash
# The thumbnailer's key file: a [Thumbnailer Entry] whose TryExec is quenby-render and whose
# Exec runs quenby-render on the input path with the output path and the requested size.
#   thumbnailer_entry.sh THUMBNAILER_FILE
set -euo pipefail
source "$(dirname "$0")/keyfile.sh"
file=$1

grep -qx '\[Thumbnailer Entry\]' "$file" || fail "no [Thumbnailer Entry] group"
[[ $(key_value "$file" "Thumbnailer Entry" TryExec) == quenby-render ]] || fail "TryExec= is not quenby-render"
exec_line=$(key_value "$file" "Thumbnailer Entry" Exec) || fail "no Exec="
read -r -a words <<<"$exec_line"
[[ ${words[0]} == quenby-render ]] || fail "Exec= does not run quenby-render: $exec_line"
# Each field code once: %i the input path, %o the output PNG, %s the size in pixels, the
# size as the value of --size.
for code in %i %o %s; do
  [[ $(grep -o "$code" <<<"$exec_line" | wc -l) -eq 1 ]] || fail "Exec= must hold $code once: $exec_line"
done
# quenby-render FILE.shp OUT.png: the input comes before the output.
[[ ${exec_line%%%o*} == *%i* ]] || fail "Exec= names the output before the input: $exec_line"
grep -q -- '--size %s' <<<"$exec_line" || fail "Exec= does not pass %s with --size: $exec_line"
grep -q -- "--fit-coordinates" <<<"$exec_line" || fail "Exec= does not ask for fitted coordinates, so projected maps would wrap: $exec_line"
[[ $exec_line != *%u* ]] || fail "quenby-render takes paths, not URIs: $exec_line"
echo "thumbnailer entry: $exec_line"
