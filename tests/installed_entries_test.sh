#!/usr/bin/env bash
# What cmake --install puts where desktops look: the application entry takes files without
# claiming any file type, and the file managers' context menu offers "Rename with Brismont".
set -u
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$tmp" >"$tmp/install.log" 2>&1 || { cat "$tmp/install.log"; exit 1; }

app=$tmp/share/applications/org.example.brismont.desktop
menu=$tmp/share/kio/servicemenus/brismont-rename.desktop
[ -x "$tmp/bin/brismont" ] || fail "bin/brismont not installed"
[ -f "$app" ] || fail "application entry not installed"
[ -f "$menu" ] || fail "service menu not installed in share/kio/servicemenus"
[ -f "$tmp/share/man/man1/brismont.1.gz" ] || fail "manual page not installed"
# The icon in every size the desktop picks from: 64 pixels for screens of twice the density.
for icon in 32x32/apps/brismont.png 64x64/apps/brismont.png scalable/apps/brismont.svg; do
  [ -f "$tmp/share/icons/hicolor/$icon" ] || fail "icon $icon not installed"
done

# key FILE GROUP KEY: the value of a key in one group of a desktop file.
key() {
  awk -v group="[$2]" -v key="$3" '
    /^\[/ { in_group = ($0 == group); next }
    in_group && index($0, key "=") == 1 { print substr($0, length(key) + 2); exit }' "$1"
}

[ "$(key "$app" "Desktop Entry" Exec)" = "brismont %U" ] || fail "application Exec: $(key "$app" "Desktop Entry" Exec)"
# A MimeType line would put the program in line to open those files by default.
grep -q '^MimeType=' "$app" && fail "the application entry claims file types"

[ "$(key "$menu" "Desktop Entry" Type)" = "Service" ] || fail "service menu Type"
[ "$(key "$menu" "Desktop Entry" X-KDE-Protocols)" = "file" ] || fail "service menu offered for remote files"
actions=$(key "$menu" "Desktop Entry" Actions)
action=${actions%%;*}
[ -n "$action" ] || fail "service menu has no action"
[ "$(key "$menu" "Desktop Action $action" Name)" = "Rename with Brismont" ] || fail "service menu Name"
[ "$(key "$menu" "Desktop Action $action" "Name[ru]")" = "Переименовать в Brismont" ] || fail "service menu Name[ru]"
[ "$(key "$menu" "Desktop Action $action" Exec)" = "brismont %U" ] || fail "service menu Exec"

[ "$failures" = 0 ] && echo "all checks passed"
exit $((failures > 0))
