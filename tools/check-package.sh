#!/usr/bin/env bash
# Builds the Debian package, installs it into a clean Debian 12 root and checks that the program
# starts there and shows its window. Needs root (it builds the root with mmdebstrap).
#   tools/check-package.sh [WORK_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$(id -u)" -eq 0 ] || { echo "check-package.sh needs root (it builds a Debian root)" >&2; exit 2; }
work=${1:-build-package}

export DEBIAN_FRONTEND=noninteractive
apt-get -o DPkg::Lock::Timeout=300 install -y --no-install-recommends mmdebstrap dpkg-dev >&2
./dev install  # the build packages

cmake -S . -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
      -DBRISMONT_TESTS=OFF -DBRISMONT_BENCH=OFF >/dev/null
cmake --build "$work/build"
(cd "$work/build" && cpack -G DEB >/dev/null)
deb=$(ls "$work"/build/brismont_*.deb)
echo "package: $deb"
dpkg-deb --field "$deb" Depends

root="$work/root"
rm -rf "$root"
# A minimal Debian 12 with only the package (its dependencies come with it) and a virtual X
# server to start it in.
mmdebstrap --variant=apt --include=xvfb,xauth,x11-utils \
  --customize-hook="copy-in $deb /tmp" \
  --customize-hook="chroot \"\$1\" apt-get install -y --no-install-recommends /tmp/$(basename "$deb")" \
  --customize-hook='chroot "$1" sh -xec "
    test -x /usr/bin/brismont && test -x /usr/bin/brismont-cli &&
    test -f /usr/share/applications/org.example.brismont.desktop &&
    test -f /usr/share/icons/hicolor/32x32/apps/brismont.png &&
    test -f /usr/share/man/man1/brismont-cli.1.gz &&
    brismont-cli mask IMG_098 3 &&
    xvfb-run -a sh -c \"brismont & sleep 5; xwininfo -root -tree | grep -F \\\"Brismont 2.0e\\\"\"
  " > "$1/../check.log" 2>&1 || { cat "$1/../check.log"; exit 1; }' \
  bookworm "$root" >&2
cat "$work/check.log"
grep -q 'Brismont 2.0e' "$work/check.log" && echo "package check passed: the window appeared"
