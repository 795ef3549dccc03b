#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo pass their validators without warnings, and
# the icon is an SVG that renders.
#   validate.sh DESKTOP_DIR APP_ID
set -euo pipefail
source "$(dirname "$0")/keyfile.sh"
dir=$1 id=$2
need_tool desktop-file-validate desktop-file-utils
need_tool appstreamcli appstream
need_tool rsvg-convert librsvg2-bin

# desktop-file-validate exits 0 on warnings; only its hints are acceptable.
out=$(desktop-file-validate "$dir/$id.desktop") || fail "desktop-file-validate: $out"
if grep -v ': hint: ' <<<"$out" | grep -q .; then fail "desktop-file-validate: $out"; fi

appstreamcli validate --no-net "$dir/$id.metainfo.xml" || fail "appstreamcli validate"

tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
rsvg-convert -w 16 -h 16 "$dir/$id.svg" -o "$tmp/icon.png" || fail "the icon does not render"
file "$tmp/icon.png" | grep -q 'PNG image data, 16 x 16' || fail "the icon rendered as $(file -b "$tmp/icon.png")"
echo "desktop entry, metainfo and icon are valid"
