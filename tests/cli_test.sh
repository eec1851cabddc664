#!/usr/bin/env bash
# The companion command run as a user runs it, on real folders under a temporary directory.
set -u
cli=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# expect NAME EXPECTED_STATUS EXPECTED_STDOUT -- COMMAND...
expect() {
  local name=$1 status=$2 want=$3; shift 4
  local got rc
  got=$("$@" 2>"$tmp/stderr"); rc=$?
  [ "$rc" = "$status" ] || fail "$name: exit $rc, expected $status ($(cat "$tmp/stderr"))"
  [ "$got" = "$want" ] || fail "$name: output was
$got
expected
$want"
}

mkdir "$tmp/photos"
for f in a.jpg b.jpg c.jpg Keep.txt .hidden; do echo "$f" > "$tmp/photos/$f"; done
mkdir "$tmp/photos/sub.jpg"
printf 'a.jpg\r\nx\r\nmissing.jpg\r\ny\r\nb.jpg\r\nKeep.txt\r\nc.jpg\r\n\r\n' > "$tmp/list.txt"

expect "usage: no command" 2 "" -- "$cli"
expect "usage: unknown option" 2 "" -- "$cli" show --frobnicate "$tmp/list.txt"
expect "usage: list file without folder" 2 "" -- "$cli" run "$tmp/list.txt"
expect "usage: undo file is the list file" 2 "" -- "$cli" run --folder "$tmp/photos" --undo "$tmp/list.txt" "$tmp/list.txt"
"$cli" --help | grep -q "brismont-cli COMMAND" || fail "--help"
expect "run --help" 0 "$("$cli" --help)" -- "$cli" run --help
expect "help" 0 "$("$cli" --help)" -- "$cli" help
expect "--version" 0 "brismont-cli 2.0e" -- "$cli" --version
expect "usage: --folder twice" 2 "" -- "$cli" run --folder "$tmp/photos" --folder "$tmp" "$tmp/list.txt"
grep -q -- "--folder given twice" "$tmp/stderr" || fail "--folder twice: message"
# An empty, missing or non-folder --folder touches nothing.
mkdir "$tmp/cwd" && echo victim > "$tmp/victim" && printf '%s\nstolen\n' "$tmp/victim" > "$tmp/abs.txt"
(cd "$tmp/cwd" && expect "usage: empty folder" 2 "" -- "$cli" run --folder '' "$tmp/abs.txt")
[ -e "$tmp/victim" ] || fail "an empty --folder moved a file into the working directory"
expect "missing folder" 2 "" -- "$cli" run --folder "$tmp/none" "$tmp/list.txt"
grep -q "Cannot open folder $tmp/none/: No such file or directory" "$tmp/stderr" || fail "missing folder message"
expect "folder that is a file" 2 "" -- "$cli" run --folder "$tmp/list.txt" "$tmp/list.txt"
grep -q "Not a directory" "$tmp/stderr" || fail "folder that is a file: message"
# A folder line without its final separator glues its last part to every row, as in the window:
# the run renames v1.2b to v1.2c, warns of the chain and refuses a.jpg -> b (v1.2b still there).
mkdir "$tmp/glued" && touch "$tmp/glued/v1.2a.jpg" "$tmp/glued/v1.2b"
printf '%s\na.jpg\nb\nb\nc\n' "$tmp/glued/v1.2" > "$tmp/glued.ubk"
"$cli" run "$tmp/glued.ubk" >/dev/null 2>"$tmp/stderr"; rc=$?
[ "$rc" = 1 ] || fail "glued folder line: exit $rc ($(cat "$tmp/stderr"))"
grep -q 'warning: .*"b" is the new name' "$tmp/stderr" || fail "glued folder line: no warning"
[ -e "$tmp/glued/v1.2c" ] && [ -e "$tmp/glued/v1.2a.jpg" ] || fail "glued folder line: $(ls "$tmp/glued")"
printf '\na.jpg\nb\n' > "$tmp/nofolder.ubk"
expect "undo file without a folder" 2 "" -- "$cli" run "$tmp/nofolder.ubk"
grep -q "names no folder" "$tmp/stderr" || fail "undo file without a folder: message"

expect "show list" 0 "kind: list
rows: 8
a.jpg
x
missing.jpg
y
b.jpg
Keep.txt
c.jpg" -- "$cli" show "$tmp/list.txt"

expect "show list as JSON" 0 '{
  "file_count": null,
  "folder": null,
  "kind": "list",
  "order": "file",
  "rows": [
    "a.jpg",
    "x",
    "missing.jpg",
    "y",
    "b.jpg",
    "Keep.txt",
    "c.jpg",
    ""
  ]
}' -- "$cli" show --json "$tmp/list.txt"

expect "ls" 0 "a.jpg
b.jpg
c.jpg
Keep.txt" -- "$cli" ls "$tmp/photos"
expect "ls with two patterns" 0 "a.jpg
Keep.txt" -- "$cli" ls --mask 'a*;*.TXT' "$tmp/photos"
expect "ls with an empty mask" 0 "" -- "$cli" ls --mask '' "$tmp/photos"
expect "ls of a missing folder" 2 "" -- "$cli" ls "$tmp/none"

expect "mask" 0 "IMG_098
IMG_099
IMG_100
IMG_101" -- "$cli" mask IMG_098 4
expect "mask without digits" 2 "" -- "$cli" mask photo 3
grep -q "MASK 'photo' has no number" "$tmp/stderr" || fail "mask without digits: message"
expect "mask out of range" 2 "" -- "$cli" mask x2147483648 3
grep -q "'2147483648' is not a valid integer value" "$tmp/stderr" || fail "mask: the system's message"

expect "dry run" 1 '{
  "cannot_rename": [
    "b.jpg",
    "c.jpg"
  ],
  "cannot_rename_reasons": [
    "name taken",
    "empty target"
  ],
  "forecast": true,
  "handled": [
    "a.jpg",
    "b.jpg",
    "c.jpg",
    "missing.jpg"
  ],
  "not_found": [
    "missing.jpg"
  ],
  "renamed": [
    "a.jpg"
  ],
  "renamed_count": 1
}' -- "$cli" run --dry-run --json --folder "$tmp/photos" "$tmp/list.txt"
[ -f "$tmp/photos/a.jpg" ] || fail "the dry run touched the disk"

expect "run with undo" 1 "Files for renaming: 4
  a.jpg
  b.jpg
  c.jpg
  missing.jpg
Renamed files: 1
  a.jpg
Files do not exist: 1
  missing.jpg
Can not to rename: 2
  b.jpg	(name taken)
  c.jpg	(empty target)" -- "$cli" run --folder "$tmp/photos" --undo "$tmp/run.ubk" "$tmp/list.txt"
[ "$(cat "$tmp/photos/x.jpg")" = a.jpg ] || fail "a.jpg was not renamed to x.jpg"
[ "$(cat "$tmp/photos/Keep.txt")" = Keep.txt ] || fail "Keep.txt was overwritten"
[ "$(LC_ALL=C ls -A "$tmp/photos" | tr '\n' ' ')" = ".hidden Keep.txt b.jpg c.jpg sub.jpg x.jpg " ] ||
  fail "the folder holds more than the renamed files: $(LC_ALL=C ls -A "$tmp/photos")"

expect "show undo" 0 "kind: undo
folder: $tmp/photos/
file count: 1
rows: 2
x.jpg
a.jpg" -- "$cli" show "$tmp/run.ubk"
expect "run the undo file back" 0 "$(printf 'Files for renaming: 1\n  x.jpg\nRenamed files: 1\n  x.jpg\nFiles do not exist: 0\nCan not to rename: 0')" \
  -- "$cli" run "$tmp/run.ubk"
[ "$(cat "$tmp/photos/a.jpg")" = a.jpg ] || fail "turning back did not give a.jpg back"

"$cli" show --json "$tmp/run.ubk" | grep -q '"order": "run"' || fail "show --json: the order of a run's undo file"

# An undo file that does not say its pairs stand in run order is taken as it stands; when its
# pairs chain, show and run say so on standard error, and show's lines stay as they are.
mkdir "$tmp/chain" && echo a > "$tmp/chain/b.jpg" && echo b > "$tmp/chain/c.jpg"
printf '%s/\nc.jpg\nb.jpg\nb.jpg\na.jpg\n' "$tmp/chain" > "$tmp/chain.ubk"
expect "show a chain in file order" 0 "kind: undo
folder: $tmp/chain/
file count: 2
rows: 4
c.jpg
b.jpg
b.jpg
a.jpg" -- "$cli" show "$tmp/chain.ubk"
grep -q '^brismont-cli: warning: .*"b.jpg" is the new name of one pair and the current name of a later one' "$tmp/stderr" ||
  fail "show: no warning about the chain ($(cat "$tmp/stderr"))"
"$cli" show --json "$tmp/chain.ubk" 2>/dev/null | grep -q '"order": "file"' || fail "show --json: file order"
"$cli" run "$tmp/chain.ubk" >/dev/null 2>"$tmp/stderr"
grep -q '^brismont-cli: warning: .*"b.jpg"' "$tmp/stderr" || fail "run: no warning about the chain"
printf '%s/\nb.jpg\na.jpg\nc.jpg\nb.jpg\n' "$tmp/chain" > "$tmp/unchained.ubk"
"$cli" show "$tmp/unchained.ubk" >/dev/null 2>"$tmp/stderr"
[ ! -s "$tmp/stderr" ] || fail "a warning for pairs that turn back in file order: $(cat "$tmp/stderr")"

# A relative folder goes into the undo file as the absolute one.
mkdir "$tmp/rel" && : > "$tmp/rel/r.jpg" && printf 'r.jpg\ns\n' > "$tmp/rel.txt"
(cd "$tmp" && "$cli" run --folder rel --undo "$tmp/rel.ubk" "$tmp/rel.txt" >/dev/null) || fail "run with a relative folder"
"$cli" show "$tmp/rel.ubk" | grep -qx "folder: $tmp/rel/" || fail "the undo file's folder line is not absolute"

# Undo files joined end to end are refused, a killed run's file (its group never closed) first
# or not.
head -c -3 "$tmp/run.ubk" > "$tmp/killed.ubk"
for first in killed run; do
  cat "$tmp/$first.ubk" "$tmp/rel.ubk" > "$tmp/joined.ubk"
  expect "show joined files ($first first)" 2 "" -- "$cli" show "$tmp/joined.ubk"
  grep -q "Failed to Load Stream" "$tmp/stderr" || fail "joined files ($first first): message"
done

expect "undo file cannot be made" 2 "Files for renaming: 0
Renamed files: 0
Files do not exist: 0
Can not to rename: 0" -- "$cli" run --folder "$tmp/photos" --undo "$tmp/none/u.ubk" "$tmp/list.txt"
grep -q "Cannot create file $tmp/none/u.ubk" "$tmp/stderr" || fail "Cannot create file message"
[ -f "$tmp/photos/a.jpg" ] || fail "renamed although the undo file could not be made"
# A dry run meets the same end, and its JSON says it is a forecast.
expect "dry run: undo file cannot be made" 2 '{
  "cannot_rename": [],
  "cannot_rename_reasons": [],
  "error": "Cannot create file '"$tmp"'/none/u.ubk: No such file or directory",
  "forecast": true,
  "handled": [],
  "not_found": [],
  "renamed": [],
  "renamed_count": 0
}' -- "$cli" run --dry-run --json --folder "$tmp/photos" --undo "$tmp/none/u.ubk" "$tmp/list.txt"

# A name that is not UTF-8 keeps its bytes in the run and shows as U+FFFD in JSON.
printf '{\\rtf1\\ansi %s/\\par caf\\u-8983?.jpg\\par x\\par}' "$tmp/photos" > "$tmp/raw.ubk"
"$cli" show --json "$tmp/raw.ubk" | grep -q '"caf�.jpg"' || fail "show --json: invalid UTF-8 as U+FFFD"
printf 'raw' > "$tmp/photos/caf"$'\xe9'".jpg"
"$cli" run "$tmp/raw.ubk" >/dev/null || fail "renaming a name that is not UTF-8"
[ "$(cat "$tmp/photos/x.jpg" 2>/dev/null)" = raw ] || fail "the name that is not UTF-8 was not renamed"

# Output that cannot be written is an error.
if [ -w /dev/full ]; then
  cp -a "$tmp/photos" "$tmp/photos-full"
  for cmd in "show $tmp/list.txt" "ls $tmp/photos" "mask IMG_001 3" "--help" \
             "run --folder $tmp/photos-full $tmp/list.txt"; do
    # shellcheck disable=SC2086
    "$cli" $cmd > /dev/full 2>"$tmp/stderr"; rc=$?
    [ "$rc" = 2 ] || fail "$cmd > /dev/full: exit $rc"
    grep -q "cannot write standard output: No space left on device" "$tmp/stderr" || fail "$cmd > /dev/full: message"
  done
else
  echo "skipped the output error checks: no /dev/full here"
fi

# A long list of 300 pairs.
mkdir "$tmp/many"
for i in $(seq 300); do : > "$tmp/many/f$i.jpg"; printf 'f%s.jpg\ng%s\n' "$i" "$i"; done > "$tmp/many.txt"
cp -a "$tmp/many" "$tmp/many-piped"

# An undo file that stops taking lines (a file-size limit) ends the run with its cause; the lists
# of what was done come out all the same.
cp -a "$tmp/many" "$tmp/many-limited"
(trap '' XFSZ; ulimit -f 1; exec "$cli" run --json --folder "$tmp/many-limited" --undo "$tmp/limited.ubk" "$tmp/many.txt") \
  > "$tmp/limited.json" 2>"$tmp/stderr"
[ $? = 2 ] || fail "a run ended by a full undo file: exit status"
grep -q "Cannot write file $tmp/limited.ubk: File too large" "$tmp/stderr" || fail "full undo file: message ($(cat "$tmp/stderr"))"
grep -q '"error": "Cannot write file' "$tmp/limited.json" || fail "full undo file: no error in the JSON"
[ "$(ls "$tmp/many-limited" | grep -c '^g')" -gt 0 ] && grep -q '"f1.jpg"' "$tmp/limited.json" ||
  fail "full undo file: no result lists"
"$cli" run "$tmp/limited.ubk" >/dev/null || fail "turning back a run ended by a full undo file"
[ "$(ls "$tmp/many-limited" | grep -c '^f')" = 300 ] || fail "the run ended by a full undo file was not turned back"

# An undo path through a link that the run itself renames: the path leads nowhere at the end, so
# the run does not end as if the undo file were there; its records stay in the file where it lies.
mkdir -p "$tmp/vanish" "$tmp/vanish-target" && echo a > "$tmp/vanish/a.jpg"
ln -s "$tmp/vanish-target" "$tmp/vanish/link"
printf 'a.jpg\nb\nlink\nlink2\n' > "$tmp/vanish.txt"
"$cli" run --folder "$tmp/vanish" --undo "$tmp/vanish/link/run.ubk" "$tmp/vanish.txt" >/dev/null 2>"$tmp/stderr"
[ $? = 2 ] || fail "an undo file that left its path: exit status"
grep -q "The undo file $tmp/vanish/link/run.ubk was replaced or moved during the run; its records are in $tmp/vanish-target/run.ubk" \
  "$tmp/stderr" || fail "an undo file that left its path: message ($(cat "$tmp/stderr"))"
"$cli" run "$tmp/vanish-target/run.ubk" >/dev/null || fail "turning back from the records where they lie"
[ -f "$tmp/vanish/a.jpg" ] && [ -L "$tmp/vanish/link" ] || fail "the run whose undo file left its path was not turned back"
# Another link put in its place: what the path leads to is not overwritten.
mkdir "$tmp/vanish-other" && echo "another program's file" > "$tmp/vanish-other/run.ubk"
ln -s "$tmp/vanish-other" "$tmp/vanish/other"
printf 'a.jpg\nb\nlink\nold\nother\nlink\n' > "$tmp/replace.txt"
"$cli" run --folder "$tmp/vanish" --undo "$tmp/vanish/link/run.ubk" "$tmp/replace.txt" >/dev/null 2>"$tmp/stderr"
[ $? = 2 ] || fail "a replaced undo file: exit status"
grep -q "its records are in $tmp/vanish/link/run.ubk.1" "$tmp/stderr" || fail "a replaced undo file: message ($(cat "$tmp/stderr"))"
[ "$(cat "$tmp/vanish-other/run.ubk")" = "another program's file" ] || fail "a replaced undo file was overwritten"
"$cli" show "$tmp/vanish-other/run.ubk.1" | grep -qx "file count: 3" || fail "a replaced undo file: its records"

# On a terminal a long run shows its progress on standard error; in a pipe it shows none.
if script -qec true /dev/null >/dev/null 2>&1; then
  script -qec "'$cli' run --folder '$tmp/many' '$tmp/many.txt' >/dev/null" /dev/null > "$tmp/tty" 2>&1 ||
    fail "run on a terminal"
  grep -q '100%' "$tmp/tty" || fail "no progress bar on a terminal"
else
  echo "skipped the progress bar check: no pseudo-terminal here"
fi
"$cli" run --folder "$tmp/many-piped" "$tmp/many.txt" >/dev/null 2>"$tmp/stderr" || fail "piped run"
[ ! -s "$tmp/stderr" ] || fail "progress written to a stream that is not a terminal"

# A named pipe is no list file: refused at once, never waited on for a writer.
mkfifo "$tmp/pipe.ubk"
expect "show a pipe" 2 "" -- timeout 10 "$cli" show "$tmp/pipe.ubk"
grep -q "Cannot open file $tmp/pipe.ubk" "$tmp/stderr" || fail "show a pipe: message ($(cat "$tmp/stderr"))"

if [ "$failures" -gt 0 ]; then echo "$failures failure(s)"; exit 1; fi
echo "all companion command checks passed"
