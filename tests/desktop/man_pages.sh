#!/usr/bin/env bash
# Each program's manual page reads without a warning and describes every option that the
# program's usage names, --help and --version among them.
#   man_pages.sh MAN_DIR PROGRAM...
set -euo pipefail
source "$(dirname "$0")/keyfile.sh"
need_tool man man-db
man_dir=$1; shift
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT

for program in "$@"; do
  name=$(basename "$program")
  page=$man_dir/$name.1
  [[ -f $page ]] || fail "no manual page $page"
  # Written to a pipe, man leaves out the overstrikes of bold and underlined text.
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=w -l "$page" 2>"$tmp/warnings")
  [[ -s $tmp/warnings ]] && fail "$name.1: $(cat "$tmp/warnings")"
  usage=$("$program" --help)
  for option in $(grep -o -- '--[a-z][a-z-]*' <<<"$usage") --help --version; do
    grep -qF -- "$option" <<<"$text" || fail "$name.1 does not describe $option"
  done
  echo "$name.1: $(grep -o -- '--[a-z][a-z-]*' <<<"$usage" | sort -u | tr '\n' ' ')described"
done
