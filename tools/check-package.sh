#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package as README's "Installing" says and checks what a user gets, each in a
# fresh Debian 12 root made with mmdebstrap and entered with a plain chroot:
#   1. a clean clone of the committed tree; apt-get build-dep; dpkg-buildpackage with its tests
#      and no network, then the source package; lintian on both, which must name no error and
#      no warning; the package's version must be the one the programs give;
#   2. apt-get install of the package; brismont started as its desktop entry's Exec line says,
#      under Xvfb, with the window class the entry names and its icon; both manual pages; the
#      bash completion; a screenshot of the main window; apt-get purge, which must leave none of
#      the package's files;
#   3. autopkgtest (debian/tests) against the built package, in a third fresh root, with the
#      null virtualisation server inside it.
#   tools/check-package.sh [WORK_DIR]      (root: it makes the roots; default build-package/)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
work=$(realpath -m "${1:-$repo/build-package}")
[ "$(id -u)" -eq 0 ] || { echo "check-package.sh needs root (it makes Debian roots)" >&2; exit 2; }

export DEBIAN_FRONTEND=noninteractive
command -v mmdebstrap >/dev/null ||
  apt-get -o DPkg::Lock::Timeout=300 install -y --no-install-recommends mmdebstrap >&2
commit=$(git -C "$repo" rev-parse HEAD)

mounted=()
cleanup() { for m in "${mounted[@]}"; do umount "$m" 2>/dev/null || true; done; }
trap cleanup EXIT
# The chroot's own shell, with the environment of a fresh login as root and no HOME of ours.
in_root() {
  local root=$1; shift
  chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin TERM=dumb LC_ALL=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"
}
fresh_root() {
  local root=$1 include=$2
  rm -rf "$root"
  mmdebstrap --quiet --variant=apt --include="$include" bookworm "$root" >&2
  mount -t proc proc "$root/proc"
  mounted+=("$root/proc")
  # apt and dpkg log through a pseudo-terminal where one can be had.
  mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"
  mounted+=("$root/dev/pts")
}
mkdir -p "$work"

echo "== build root: a clean clone of $commit"
build=$work/build-root
fresh_root "$build" ca-certificates,git
git clone -q --no-checkout "$repo" "$build/src/brismont"
git -C "$build/src/brismont" checkout -q "$commit"
start=$(date +%s)
in_root "$build" sh -ec 'cd /src/brismont && apt-get update -q && apt-get build-dep -y -q ./' >&2
deps=$(date +%s)
# Without a network: nothing in the build or its tests may reach one.
unshare --net chroot "$build" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin TERM=dumb \
  sh -ec 'cd /src/brismont && dpkg-buildpackage -us -uc -b' > "$work/build.log" 2>&1 ||
  { tail -50 "$work/build.log"; echo "dpkg-buildpackage failed: $work/build.log"; exit 1; }
built=$(date +%s)
grep -E '^[0-9]+% tests passed|tests failed out of' "$work/build.log"
unshare --net chroot "$build" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin TERM=dumb \
  sh -ec 'cd /src/brismont && dpkg-buildpackage -us -uc -S' > "$work/source.log" 2>&1 ||
  { tail -50 "$work/source.log"; echo "the source package failed: $work/source.log"; exit 1; }
in_root "$build" apt-get install -y -q --no-install-recommends lintian >/dev/null
echo "== lintian (binary and source)"
in_root "$build" sh -c 'cd /src && lintian --pedantic -I --fail-on error,warning \
  brismont_*_amd64.changes brismont_*_source.changes brismont_*.dsc' | tee "$work/lintian.txt"
deb=$(ls "$build"/src/brismont_*.deb)
cp "$deb" "$build"/src/brismont-dbgsym_*.deb "$work/"

echo "== install root"
inst=$work/install-root
fresh_root "$inst" xvfb,xauth,x11-utils,xdotool,man-db,bash-completion
cp "$deb" "$inst/root/"
in_root "$inst" sh -ec 'cd /root && apt-get update -q && apt-get install -y -q --no-install-recommends ./brismont_*.deb' >&2
in_root "$inst" sh -ec '
  version=$(dpkg-query -W -f="\${Version}" brismont)
  [ "$(brismont --version)" = "brismont $version" ] && [ "$(brismont-cli --version)" = "brismont-cli $version" ] ||
    { echo "the programs do not give the package version $version"; exit 1; }
  echo "brismont --version, brismont-cli --version: $version"
  dpkg -L brismont > /root/files.txt
  entry=/usr/share/applications/org.example.brismont.desktop
  command=$(sed -n "s/^Exec=//p" $entry | sed "s/ *%[fFuU]//g")
  class=$(sed -n "s/^StartupWMClass=//p" $entry)
  export XDG_RUNTIME_DIR=$(mktemp -d)
  chmod 700 "$XDG_RUNTIME_DIR"
  mkdir -p /tmp/fb
  # A free display, whatever other X servers this machine runs: Xvfb picks it and names it.
  Xvfb -displayfd 3 -screen 0 640x480x24 -dpi 96 -nolisten tcp -fbdir /tmp/fb 3>/tmp/display & xvfb=$!
  for i in $(seq 50); do [ -s /tmp/display ] && break; sleep 0.1; done
  export DISPLAY=:$(cat /tmp/display)
  $command > /tmp/brismont.log 2>&1 & program=$!
  window=$(timeout 30 xdotool search --sync --onlyvisible --name "^Brismont 2\.0e\$" | head -1)
  echo "started by the Exec line \"$command\": window $window"
  xprop -id "$window" WM_CLASS | tee /tmp/class
  grep -q "\"$class\"\$" /tmp/class || { echo "the window class is not StartupWMClass=$class"; exit 1; }
  xprop -id "$window" _NET_WM_ICON | grep -q "Icon (32 x 32)" || { echo "no window icon"; exit 1; }
  echo "_NET_WM_ICON: 32 x 32"
  sleep 1
  cp /tmp/fb/Xvfb_screen0 /root/screen.xwd
  kill $program $xvfb
  man brismont | grep -q "^BRISMONT(1)"
  echo "man brismont: ok"
  man brismont-cli | grep -q "^BRISMONT-CLI(1)"
  echo "man brismont-cli: ok"
  bash -c "source /usr/share/bash-completion/bash_completion
    _completion_loader brismont-cli
    COMP_WORDS=(brismont-cli r); COMP_CWORD=1; COMP_LINE=\"brismont-cli r\"; COMP_POINT=14
    _brismont_cli brismont-cli r brismont-cli
    echo \"brismont-cli r<TAB>: \${COMPREPLY[*]}\"; [ \"\${COMPREPLY[*]}\" = run ]"
  apt-get purge -y -q brismont > /dev/null
  left=$(while read -r f; do if [ -e "$f" ] && [ ! -d "$f" ]; then echo "$f"; fi; done < /root/files.txt)
  [ -z "$left" ] || { echo "left after purge: $left"; exit 1; }
  echo "apt-get purge brismont: none of its $(wc -l < /root/files.txt) paths left but shared folders"'
cp "$inst/root/screen.xwd" "$work/screen.xwd"

echo "== autopkgtest root"
test_root=$work/test-root
fresh_root "$test_root" autopkgtest,ca-certificates
cp "$deb" "$test_root/root/"
git clone -q --no-checkout "$repo" "$test_root/root/brismont"
git -C "$test_root/root/brismont" checkout -q "$commit"
rm -rf "$test_root/root/brismont/.git"
in_root "$test_root" sh -ec 'apt-get update -q >/dev/null
  autopkgtest --output-dir /root/autopkgtest /root/brismont_*.deb /root/brismont -- null' \
  > "$work/autopkgtest.log" 2>&1 || { tail -40 "$work/autopkgtest.log"; echo "autopkgtest failed: $work/autopkgtest.log"; exit 1; }
verdicts() { grep -E '^[[:alnum:]-]+ +(PASS|FAIL|SKIP|FLAKY|NEUTRAL)' "$work/autopkgtest.log"; }
verdicts

echo "== figures"
echo "build-dep: $((deps - start)) s, dpkg-buildpackage: $((built - deps)) s"
ls -l "$work"/*.deb | awk '{print $5, $9}'
echo "installed size: $(dpkg-deb -f "$deb" Installed-Size) KiB"
echo "lintian: $(wc -l < "$work/lintian.txt") tag(s), none an error or a warning"
echo "autopkgtest: $(verdicts | grep -c ' PASS') of $(verdicts | wc -l) test(s) passed"
echo "screenshot of the installed program: $work/screen.xwd"
