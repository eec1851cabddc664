#!/usr/bin/env bash
# The window program's own options, run as a user runs them, with no display at all: --help,
# --version and bad usage must answer without opening a window, and a start that finds no
# display says so in one line.
set -u
ulimit -c 0  # should a start that finds no display abort, no core file
program=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# run ARGS...: runs the program without any display; sets rc, out, err. Variables given in
# $with (NAME=VALUE ...) are set for it.
with=
run() {
  # shellcheck disable=SC2086
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM $with "$program" "$@" >"$tmp/out" 2>"$tmp/err"
  rc=$?
  out=$(cat "$tmp/out")
  err=$(cat "$tmp/err")
}

for help in --help -h; do
  run "$help"
  [ "$rc" = 0 ] || fail "$help: exit $rc ($err)"
  [ "$(head -n1 "$tmp/out")" = "Usage: brismont [OPTION...] [FILE...]" ] || fail "$help: usage line: $out"
  grep -q -- "-style NAME" "$tmp/out" || fail "$help: Qt's options are not named"
  [ -z "$err" ] || fail "$help: wrote to standard error: $err"
done

run --version
[ "$rc" = 0 ] || fail "--version: exit $rc ($err)"
[ "$out" = "brismont 2.0e" ] || fail "--version: $out"
[ -z "$err" ] || fail "--version: wrote to standard error: $err"

# Help wins over files given before it; a later unknown option is not looked at.
run a.jpg --help --frobnicate
[ "$rc" = 0 ] && [ -n "$out" ] || fail "files then --help: exit $rc"

for bad in "--frobnicate" "-x a.jpg" "a.jpg -style" "--help=yes"; do
  # shellcheck disable=SC2086
  run $bad
  [ "$rc" = 2 ] || fail "'$bad': exit $rc, expected 2"
  [ -z "$out" ] || fail "'$bad': wrote to standard output: $out"
  grep -q "^brismont: " "$tmp/err" && grep -q -- "--help" "$tmp/err" || fail "'$bad': message: $err"
done
run --frobnicate
[ "$(head -n1 "$tmp/err")" = "brismont: unknown option --frobnicate" ] || fail "unknown option message: $err"

# After "--" every argument is a file: "--help" there starts the program, which finds no display.
run -- --help
[ "$err" = "brismont: cannot open a display: neither DISPLAY nor WAYLAND_DISPLAY is set" ] ||
  fail "-- --help: $err"
grep -q "Usage:" "$tmp/out" && fail "-- --help: printed the help"

# No display to be had: one line naming the one asked for, and the status of bad usage, not
# Qt's abort. An X display number that no server holds (no lock file, no socket):
free=90
while [ -e "/tmp/.X$free-lock" ] || [ -e "/tmp/.X11-unix/X$free" ]; do free=$((free + 1)); done
check_no_display() {  # WHAT EXPECTED-LINE
  [ "$rc" = 2 ] || fail "$1: exit $rc, expected 2 ($err)"
  [ "$err" = "$2" ] || fail "$1: standard error: $err"
  [ -z "$out" ] || fail "$1: wrote to standard output: $out"
}
run a.jpg
check_no_display "no display" \
  "brismont: cannot open a display: neither DISPLAY nor WAYLAND_DISPLAY is set"
run -display ":$free" a.jpg
check_no_display "-display :$free" "brismont: cannot open the X display \":$free\""
with="DISPLAY=:$free" run a.jpg
check_no_display "DISPLAY=:$free" "brismont: cannot open the X display \":$free\""
# -display wins over DISPLAY, as in Qt: the line names the one Qt tried.
with="DISPLAY=:$((free + 1))" run -display ":$free" a.jpg
check_no_display "-display over DISPLAY" "brismont: cannot open the X display \":$free\""
run -platform nosuch a.jpg
check_no_display "-platform nosuch" "brismont: cannot open a display through the Qt platform \"nosuch\""
with="QT_QPA_PLATFORM=xcb" run a.jpg
check_no_display "QT_QPA_PLATFORM=xcb" "brismont: cannot open an X display (DISPLAY is not set)"

[ "$failures" = 0 ] && echo "all checks passed"
exit $((failures > 0))
