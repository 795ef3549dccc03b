# Reading freedesktop key files (.desktop, .thumbnailer) from the test scripts.

# key_value FILE GROUP KEY: prints the value of KEY in [GROUP]; fails when it is not there.
key_value() {
  awk -v group="[$2]" -v key="$3" '
    /^\[/ { in_group = ($0 == group); next }
    in_group && index($0, key "=") == 1 { print substr($0, length(key) + 2); found = 1; exit }
    END { exit !found }' "$1"
}

fail() { echo "FAIL: $*" >&2; exit 1; }

need_tool() {
  command -v "$1" >/dev/null || fail "$1 is missing: scripts/deps installs it (package $2)"
}
