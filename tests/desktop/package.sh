#!/usr/bin/env bash
# Builds the Debian package from a configured and built tree into a temporary folder and
# checks its name, its file list and its computed dependencies.
#   package.sh BUILD_DIR VERSION WITH_RENDER(0|1)
set -euo pipefail
source "$(dirname "$0")/keyfile.sh"
build=$1 version=$2 with_render=$3
need_tool cpack cmake
need_tool dpkg-deb dpkg
need_tool dpkg-shlibdeps dpkg-dev
need_tool man man-db
[[ -f "$build/CPackConfig.cmake" ]] || fail "$build is not a configured build tree"

tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp" >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log" >&2; fail "cpack -G DEB"; }
deb="$tmp/quenby_${version}_$(dpkg --print-architecture).deb"
[[ -f "$deb" ]] || fail "no $(basename "$deb"), only: $(cd "$tmp" && ls ./*.deb)"

[[ $(dpkg-deb -f "$deb" Package) == quenby ]] || fail "Package is not quenby"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "Version is not $version"
[[ -n $(dpkg-deb -f "$deb" Maintainer) ]] || fail "no Maintainer"
[[ -n $(dpkg-deb -f "$deb" Description) ]] || fail "no Description"

# dpkg-shlibdeps writes each library package with the least version the programs need.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6; do
  sed 's/, /\n/g' <<<"$depends" | grep -qF "$lib (>= " ||
    fail "Depends does not name $lib with a version: $depends"
done

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' > "$tmp/files"
expected=(
  /usr/bin/quenby
  /usr/bin/quenby-dump
  /usr/share/applications/io.github.quenby.Quenby.desktop
  /usr/share/icons/hicolor/scalable/apps/io.github.quenby.Quenby.svg
  /usr/share/metainfo/io.github.quenby.Quenby.metainfo.xml
  /usr/share/mime/packages/quenby.xml
  /usr/share/thumbnailers/quenby.thumbnailer
  /usr/share/quenby/samples/nc.shp /usr/share/quenby/samples/nc.shx
  /usr/share/quenby/samples/nc.dbf /usr/share/quenby/samples/nc.prj
  /usr/share/quenby/samples/SOURCE.md
  /usr/share/doc/quenby/LICENSE /usr/share/doc/quenby/copyright
  /usr/share/man/man1/quenby.1.gz /usr/share/man/man1/quenby-dump.1.gz
)
[[ $with_render == 1 ]] && expected+=(/usr/bin/quenby-render /usr/share/man/man1/quenby-render.1.gz)
for path in "${expected[@]}"; do
  grep -qx "$path" "$tmp/files" || fail "the package lacks $path"
done

dpkg-deb -x "$deb" "$tmp/root"
for program in quenby quenby-dump; do
  kind=$(file -b "$tmp/root/usr/bin/$program")
  [[ $kind == *", stripped"* ]] || fail "$program is not stripped: $kind"
done

# Each program's manual page as man reads it from the package, without a warning of groff's
# (-ww: every warning it knows).
for page in "$tmp"/root/usr/share/man/man1/*.1.gz; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=w -l "$page" 2>&1 >/dev/null) ||
    fail "man cannot read $(basename "$page")"
  [[ -z $warnings ]] || fail "$(basename "$page"): $warnings"
done
echo "$(basename "$deb"): $(wc -l <"$tmp/files") entries; Depends: $depends"
