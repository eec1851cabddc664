#!/usr/bin/env bash
# Makes the undo files of tests/data/resaved: a real run of brismont-cli writes an undo file
# (a chain, a swap through a free name, Cyrillic names, braces), and LibreOffice and AbiWord save
# it again as RTF, as a user does who opens it there and saves it. The same file as earlier
# versions of the program wrote it (the ignorable mark alone, which both drop) is saved again by
# both as well. The files are committed: the tests need neither word processor.
#   tools/make-resaved-undo-files.sh [BRISMONT_CLI]
# Needs brismont-cli built (default build/cli/brismont-cli) and the Debian packages
# libreoffice-writer-nogui and abiword.
set -euo pipefail
cd "$(dirname "$0")/.."
cli=$(realpath "${1:-build/cli/brismont-cli}")
out=tests/data/resaved
for tool in soffice abiword; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (apt-get install libreoffice-writer-nogui abiword)" >&2; exit 2; }
done

# A fixed folder, so that the folder line is the same at every making.
base=/tmp/brismont-resaved
rm -rf "$base"
folder="$base/Фото"
mkdir -p "$folder" "$base/lo" "$base/abi"
trap 'rm -rf "$base"' EXIT
for f in a.txt b.txt x.txt y.txt ёж.txt '{1}.txt'; do printf '%s' "$f" > "$folder/$f"; done
# b -> c, then a -> b: a chain; x -> t, y -> x, t -> y: a swap; Ёлка takes the extension .txt.
printf '%s\n' b.txt c.txt a.txt b.txt x.txt t.txt y.txt x.txt t.txt y.txt ёж.txt Ёлка '{1}.txt' один.txt \
  > "$base/list.txt"
"$cli" run --folder "$folder" --undo "$base/run.ubk" "$base/list.txt" >/dev/null
# Earlier versions wrote only the ignorable destination.
sed 's/{\\info{\\keywords brismont-run-order}}//' "$base/run.ubk" > "$base/earlier.ubk"
grep -q 'brismontrunorder' "$base/earlier.ubk"
! grep -q 'keywords' "$base/earlier.ubk"

mkdir -p "$out"
cp "$base/run.ubk" "$out/run.ubk"
for name in run earlier; do
  # LibreOffice tells the format by the content; its own profile stays in the scratch folder.
  soffice -env:UserInstallation="file://$base/lo-profile" --headless --convert-to rtf \
          --outdir "$base/lo" "$base/$name.ubk" >/dev/null 2>&1
  cp "$base/lo/$name.rtf" "$out/$name-libreoffice.ubk"
  HOME="$base" abiword --to=rtf -o "$base/abi/$name.rtf" "$base/$name.ubk" 2>/dev/null
  cp "$base/abi/$name.rtf" "$out/$name-abiword.ubk"
done

version() { dpkg-query -W -f='${Version}' "$1"; }
cat > "$out/README.md" <<EOF
# Undo files saved again by word processors

Made by \`tools/make-resaved-undo-files.sh\`; do not edit by hand.

- \`run.ubk\`: the undo file of a real \`brismont-cli run\` in \`$folder/\` over the pairs
  b.txt -> c.txt, a.txt -> b.txt (a chain), x.txt -> t.txt, y.txt -> x.txt, t.txt -> y.txt (a
  swap), ёж.txt -> Ёлка (which becomes Ёлка.txt) and {1}.txt -> один.txt.
- \`run-libreoffice.ubk\`, \`run-abiword.ubk\`: \`run.ubk\` opened and saved as RTF again by
  LibreOffice ($(version libreoffice-writer-nogui), \`soffice --headless --convert-to rtf\`) and
  AbiWord ($(version abiword), \`abiword --to=rtf\`).
- \`earlier-libreoffice.ubk\`, \`earlier-abiword.ubk\`: the same run's file as earlier versions
  wrote it (no keyword, only \`{\\*\\brismontrunorder}\`), saved again by each: the mark is lost, so
  these load in file order.
EOF
echo "made: $(ls "$out")"
