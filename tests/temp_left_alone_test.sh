#!/usr/bin/env bash
# Runs one test binary whole with the temporary directory at a folder of its own that already
# holds a file of someone else's. Afterwards the folder must hold that file alone, unchanged: a
# test touches nothing outside the folders it made, and leaves none of them behind.
set -u
binary=$1
shift
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
given="$tmp/tmpdir"
mkdir "$given"
# The name the rename run's tests move a file to, one level above the folder they made.
echo "someone else's file" > "$given/escaped.jpg"

snapshot() {
  (cd "$given" && find . -mindepth 1 -printf '%P %y %s %m %T@\n' | LC_ALL=C sort &&
    cat escaped.jpg 2>/dev/null)
}
before=$(snapshot)
TMPDIR="$given" "$binary" "$@" >"$tmp/output" 2>&1
rc=$?
after=$(snapshot)

name=$(basename "$binary")
if [ "$rc" != 0 ]; then
  tail -n 50 "$tmp/output"
  echo "FAIL: $name exited with $rc with TMPDIR=$given"
  exit 1
fi
if [ "$before" != "$after" ]; then
  echo "FAIL: $name changed the temporary directory (- before, + after):"
  diff <(echo "$before") <(echo "$after") | grep '^[<>]' | sed 's/^</-/; s/^>/+/'
  exit 1
fi
echo "$name left the temporary directory as it found it"
