#!/usr/bin/env bash
# The desktop files name each other consistently: the entry's icon and file name are the
# application id, the metainfo launches that entry, and the entry, the thumbnailer and the
# metainfo all handle the one MIME type the package defines. The entry's StartupWMClass is
# the program it runs: Qt names the window class (X11) and app id (Wayland) after the
# program, and the desktop shells pair the window with its entry and icon by that name.
#   names_agree.sh DESKTOP_DIR APP_ID
set -euo pipefail
source "$(dirname "$0")/keyfile.sh"
dir=$1 id=$2
entry=$dir/$id.desktop meta=$dir/$id.metainfo.xml
type=application/x-esri-shape

[[ -f "$dir/$id.svg" ]] || fail "no icon $id.svg"
[[ $(key_value "$entry" "Desktop Entry" Icon) == "$id" ]] || fail "Icon= is not $id"
[[ $(key_value "$entry" "Desktop Entry" Exec) == "quenby %f" ]] || fail "Exec= is not 'quenby %f'"
[[ $(key_value "$entry" "Desktop Entry" StartupWMClass) == quenby ]] ||
  fail "StartupWMClass= is not quenby, the window class of the program Exec= runs"
[[ $(key_value "$entry" "Desktop Entry" MimeType) == "$type;" ]] || fail "the entry's MimeType= is not $type;"
[[ $(key_value "$dir/quenby.thumbnailer" "Thumbnailer Entry" MimeType) == "$type;" ]] ||
  fail "the thumbnailer's MimeType= is not $type;"

grep -q "<mime-type type=\"$type\">" "$dir/quenby.xml" || fail "quenby.xml does not define $type"
grep -q "<id>$id</id>" "$meta" || fail "the metainfo's id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$meta" ||
  fail "the metainfo does not launch $id.desktop"
grep -q "<mediatype>$type</mediatype>" "$meta" || fail "the metainfo does not provide $type"
echo "names agree"
