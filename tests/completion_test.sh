#!/usr/bin/env bash
# The bash completion of brismont-cli as bash-completion runs it, over a real folder.
#   completion_test.sh COMPLETION_FILE
set -u
framework=/usr/share/bash-completion/bash_completion
if [ ! -r "$framework" ]; then
  echo "skipped: $framework not found (Debian package bash-completion)"
  exit 77
fi
# shellcheck disable=SC1090
source "$framework"
# shellcheck disable=SC1090
source "$1"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 1
mkdir photos pictures
touch list.txt photos.ubk
failures=0

# expect LINE WANT: completing LINE (up to its end) offers WANT, sorted and space-separated.
expect() {
  local line=$1 want=$2 got
  read -r -a COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMPREPLY=()
  _brismont_cli brismont-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort | tr '\n' ' ')
  got=${got% }
  if [ "$got" != "$want" ]; then
    echo "FAIL: '$line' offered '$got', expected '$want'"
    failures=$((failures + 1))
  fi
}

expect "brismont-cli r" "run"
expect "brismont-cli " "help ls mask run show"
expect "brismont-cli -" "--help"
expect "brismont-cli run --" "--dry-run --folder --help --json --undo --yes"
expect "brismont-cli show --" "--help --json"
expect "brismont-cli ls --" "--help --mask"
expect "brismont-cli run --folder p" "photos pictures"
expect "brismont-cli run --undo p" "photos photos.ubk pictures"
expect "brismont-cli run l" "list.txt"
expect "brismont-cli ls p" "photos pictures"
expect "brismont-cli ls --mask " ""
expect "brismont-cli mask " ""
expect "brismont-cli frobnicate " ""

[ "$failures" -eq 0 ] && echo "all completions as expected"
exit $((failures > 0))
