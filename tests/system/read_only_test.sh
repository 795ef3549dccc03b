#!/usr/bin/env bash
# The programs never open a file for writing, creating or truncating: quenby-dump and the
# viewer are run under strace on real shapefiles, and every call that opens, creates, truncates,
# renames, removes or links a path is checked. The viewer runs on the offscreen platform and
# closes itself once it has painted the map (QUENBY_CLOSE_AFTER_PAINT), so that what it does
# on the way out is seen too.
#
# usage: read_only_test.sh QUENBY_DUMP QUENBY REALDATA_FOLDER
# Exits 77 (skipped) without strace or real data.
set -euo pipefail
dump=$1 viewer=$2 realdata=$3

command -v strace >/dev/null || { echo "strace is not installed"; exit 77; }
[[ -d "$realdata" ]] || { echo "no real data at $realdata"; exit 77; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# A home and runtime folder of the test's own: what Qt keeps there is seen, and the user's
# own settings are neither read nor changed.
export HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/runtime
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen

# What the viewer's toolkit writes on its own, none of it the user's data:
allowed=(
  # The open dialog's history and view, saved when the dialog goes: the folder, a lock file
  # beside it, and the file itself written anew and moved into place.
  "$HOME/.config/QtProject.conf"
  # The viewer's own settings (recent files, the last folder, the user's View choices), kept
  # the same way by QSettings.
  "$HOME/.config/quenby/quenby.conf"
  # The runtime folder, which Qt makes when it is missing.
  "$XDG_RUNTIME_DIR"
  # fontconfig's cache of the fonts it found, written when the system's cache is out of date.
  "$HOME/.cache/fontconfig"
)

calls=open,openat,openat2,creat,truncate,ftruncate,rename,renameat,renameat2,unlink,unlinkat,rmdir,mkdir,mkdirat,link,linkat,symlink,symlinkat
failures=0

# Lists the calls of a strace log that write, create, truncate, rename, remove or link,
# other than on the allowed paths (and the temporary and lock files next to them, and the
# folders that hold them).
writes_in() {
  local log=$1 line path ok allow paths
  { grep -E "(open|openat|openat2)\(.*(O_WRONLY|O_RDWR|O_CREAT|O_TRUNC)|[0-9] (creat|truncate|ftruncate|rename|renameat2?|unlink|unlinkat|rmdir|mkdir|mkdirat|link|linkat|symlink|symlinkat)\(" "$log" || true; } |
  while IFS= read -r line; do
    # The paths the call names; a descriptor's path (strace -y) where it names none.
    paths=$(grep -oE '"[^"]*"' <<< "$line" | tr -d '"' | grep -v '^/proc/self/fd/' || true)
    [[ -n "$paths" ]] || paths=$(grep -oE '\([0-9]+<[^>]*>' <<< "$line" | head -n 1 | sed 's/^([0-9]*<//; s/>$//')
    while IFS= read -r path; do
      ok=no
      for allow in "${allowed[@]}"; do
        [[ "$path" == "$allow" || "$path" == "$allow".* || "$path" == "$allow"/* || "$allow" == "$path"/* ]] && ok=yes
      done
      if [[ $ok == no ]]; then
        printf '%s\n' "$line"
        break
      fi
    done <<< "$paths"
  done
}

check() {
  local what=$1 log=$2 found
  found=$(writes_in "$log")
  if [[ -n "$found" ]]; then
    echo "FAIL: $what writes:"
    printf '%s\n' "$found"
    failures=$((failures + 1))
  fi
}

# quenby-dump on every real main file, in full.
count=0
while IFS= read -r -d '' shp; do
  log=$scratch/dump-$count.log
  strace -f -qq -y -e trace=$calls -o "$log" "$dump" "$shp" > /dev/null 2>&1 || true
  grep -q "\"$shp\"" "$log" || { echo "FAIL: quenby-dump did not open $shp"; failures=$((failures + 1)); }
  check "quenby-dump $shp" "$log"
  count=$((count + 1))
done < <(find "$realdata" -name '*.shp' -print0 | sort -z)
echo "quenby-dump: $count files"

# The viewer, on polygons with a table, on lines and on points, and on a copy of the
# polygons whose name is not UTF-8 (so that the file argument is seen to be opened by its bytes).
cp "$realdata/sf/nc.shp" "$scratch/n"$'\xff'"c.shp"
cp "$realdata/sf/nc.dbf" "$scratch/n"$'\xff'"c.dbf"
for shp in "$realdata/sf/nc.shp" "$realdata/goshp/polyline.shp" "$realdata/goshp/point.shp" \
           "$scratch/n"$'\xff'"c.shp"; do
  log=$scratch/viewer.log
  status=0
  QUENBY_CLOSE_AFTER_PAINT=1 timeout -s KILL 120 \
    strace -f -qq -y -e trace=$calls -o "$log" "$viewer" "$shp" > "$scratch/viewer.out" 2>&1 || status=$?
  table=${shp%.shp}.dbf
  if [[ $status -ne 0 ]]; then
    echo "FAIL: the viewer on $shp ended with $status"; cat "$scratch/viewer.out"; failures=$((failures + 1))
  elif ! grep -qF "\"${table//$'\xff'/\\377}\"" "$log"; then # strace writes the byte in octal
    echo "FAIL: the viewer did not read $table"; failures=$((failures + 1))
  fi
  check "the viewer on $shp" "$log"
done
echo "viewer: 4 files"

[[ $failures -eq 0 ]] || exit 1
echo "nothing written"
