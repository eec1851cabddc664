#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the RTF documents of tests/data/writers: text that we know, written as RTF by the word
# processors and converters Debian has (LibreOffice, AbiWord, pandoc, latex2rtf), each with
# NAME.expected.txt, the lines the undo-file reader must give for NAME.rtf (one LF after each).
# The expected lines come from the text given to the writer, never from our own reader, so the
# documents test the reader against what other programs really write. Where a writer changes
# the text (AbiWord moves an emoji that shares a line with other text to the start of the
# line), the text given keeps clear of it. A few documents are writer output damaged as files
# are in the field: cut before the final brace, one brace too many with text after it.
# The files are committed: the tests need none of the writers.
#   tools/make-writer-documents.sh
# Needs the Debian packages libreoffice-writer-nogui, abiword, pandoc and latex2rtf.
set -euo pipefail
cd "$(dirname "$0")/.."
out=tests/data/writers
for tool in soffice abiword pandoc latex2rtf iconv; do
  command -v "$tool" >/dev/null || {
    echo "$tool is missing (apt-get install libreoffice-writer-nogui abiword pandoc latex2rtf)" >&2
    exit 2
  }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
rm -rf "$out"
mkdir -p "$out"

# The lines of each text, shared by the writers that take plain text.
cat > "$scratch/mixed.txt" <<'EOF'
Отпуск 2023 №5 ёЁ «Фото»
Příliš žluťoučký kůň úpěl ďábelské ódy
Ґанок їжак Європа ІіЇї

	Tab — “quotes” • bullet – dash ‘single’
{braces} \backslash \par not a word
EOF
# AbiWord keeps emoji in place only on a line of their own, with no space among them.
printf '%s\n' '🎉😀' '𝄞𠀋' > "$scratch/astral.txt"
cat "$scratch/mixed.txt" "$scratch/astral.txt" > "$scratch/all.txt"

lo() { # lo INPUT FILTER: LibreOffice's RTF of INPUT, read through FILTER
  soffice -env:UserInstallation="file://$scratch/lo-profile" --headless --infilter="$2" \
          --convert-to rtf --outdir "$scratch/lo" "$1" >/dev/null 2>&1
  cat "$scratch/lo/$(basename "${1%.*}").rtf"
}
expect() { cp "$2" "$out/$1.expected.txt"; }

# LibreOffice Writer: plain text in, one paragraph a line, \uN with \'hh fallbacks, astral
# characters as surrogate pairs under \uc0.
lo "$scratch/all.txt" "Text (encoded):UTF8,LF,,," > "$out/01-libreoffice-text.rtf"
expect 01-libreoffice-text "$scratch/all.txt"

# LibreOffice from HTML: line breaks inside a paragraph (\line), an embedded picture (\pict,
# hex data that gives no text), a heading and a list in styles of their own.
png=$(python3 -c 'import base64, struct, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
rows = b"".join(b"\0" + b"\xff\x00\x00" * 2 for _ in range(2))
print(base64.b64encode(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 2, 2, 8, 2, 0, 0, 0))
      + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")).decode())')
cat > "$scratch/page.html" <<EOF
<!DOCTYPE html><html><head><meta charset="utf-8"><title>Страница</title></head><body>
<h1>Заголовок</h1>
<p>Первая строка<br>вторая строка<br>третья</p>
<p>До картинки <img src="data:image/png;base64,$png" width="20" height="20"> после</p>
<ul><li>один</li><li>два</li></ul>
<p>Ende</p>
</body></html>
EOF
lo "$scratch/page.html" "HTML (StarWriter)" > "$out/02-libreoffice-html.rtf"
printf '%s\n' 'Заголовок' 'Первая строка' 'вторая строка' 'третья' 'До картинки  после' \
  'один' 'два' 'Ende' > "$scratch/page.txt"
expect 02-libreoffice-html "$scratch/page.txt"

# AbiWord: \'hh for the characters of Windows-1252 between \uc0\uN of the others, negative N
# for astral halves.
# It ends the document with an empty paragraph of its own, which is text like any other.
HOME="$scratch" abiword --to=rtf -o "$out/03-abiword-text.rtf" "$scratch/all.txt" 2>/dev/null
{ cat "$scratch/all.txt"; echo; } > "$scratch/abiword.txt"
expect 03-abiword-text "$scratch/abiword.txt"

# pandoc from Markdown: \uN? with a one-character fallback; a hard line break is \line.
cat > "$scratch/pandoc.md" <<'EOF'
Отпуск 2023 №5 ёЁ

Příliš žluťoučký kůň\
úpěl ďábelské ódy

{braces} \\backslash 🎉 𝄞
EOF
pandoc -s -f markdown -t rtf "$scratch/pandoc.md" -o "$out/04-pandoc-markdown.rtf"
printf '%s\n' 'Отпуск 2023 №5 ёЁ' 'Příliš žluťoučký kůň' 'úpěl ďábelské ódy' \
  '{braces} \backslash 🎉 𝄞' > "$scratch/pandoc.txt"
expect 04-pandoc-markdown "$scratch/pandoc.txt"

# latex2rtf from LaTeX in Windows-1251: \emdash, \info with a title and a comment, a footer.
# It leaves a space before the \par of the last paragraph.
cat > "$scratch/letter.tex.utf8" <<'EOF'
\documentclass{article}
\usepackage[cp1251]{inputenc}
\usepackage[russian]{babel}
\begin{document}
Отпуск 2023 ёЁ

\{скобки\} --- «кавычки»
\end{document}
EOF
iconv -f UTF-8 -t CP1251 "$scratch/letter.tex.utf8" > "$scratch/letter.tex"
(cd "$scratch" && latex2rtf letter.tex >/dev/null 2>&1)
# The comment names the day it was made: a fixed day keeps the file the same at every making.
sed 's/on [A-Z][a-z][a-z] [A-Z][a-z][a-z] [ 0-9][0-9] [0-9:]* [0-9]*$/on a fixed day/' \
  "$scratch/letter.rtf" > "$out/05-latex2rtf-cp1251.rtf"
printf '%s\n' 'Отпуск 2023 ёЁ' '{скобки} — «кавычки» ' > "$scratch/letter.txt"
expect 05-latex2rtf-cp1251 "$scratch/letter.txt"

# Damaged as files are in the field. Cut before the final brace: every line still reads.
[ "$(tail -c 1 "$out/01-libreoffice-text.rtf")" = "}" ]
head -c -1 "$out/01-libreoffice-text.rtf" > "$out/06-libreoffice-cut-final-brace.rtf"
expect 06-libreoffice-cut-final-brace "$scratch/all.txt"
# A brace too many, then text: what follows the outer group is no part of the document.
{ cat "$out/03-abiword-text.rtf"; printf '}\\par after the end\n'; } \
  > "$out/07-abiword-extra-brace.rtf"
expect 07-abiword-extra-brace "$scratch/abiword.txt"
# Not RTF at all, whatever the name says: read as plain text.
printf '%s\n' 'plain text, no {\rtf' 'second line' > "$out/08-not-rtf.rtf"
printf '%s\n' 'plain text, no {\rtf' 'second line' > "$scratch/plain.txt"
expect 08-not-rtf "$scratch/plain.txt"

version() { dpkg-query -W -f='${Version}' "$1"; }
cat > "$out/README.md" <<EOF
# RTF documents of other writers

Made by \`tools/make-writer-documents.sh\`; do not edit by hand. Each \`NAME.rtf\` has
\`NAME.expected.txt\`: the text that was given to the writer, one line per LF, which the reader
must give back, with what the writer itself changed in it (AbiWord adds an empty paragraph at
the end, latex2rtf a space at the end of the last paragraph).

- \`01-libreoffice-text.rtf\`: LibreOffice $(version libreoffice-writer-nogui), plain UTF-8 text
  converted with \`soffice --headless --convert-to rtf\`.
- \`02-libreoffice-html.rtf\`: the same LibreOffice from an HTML page (a heading, line breaks, a
  picture, a list).
- \`03-abiword-text.rtf\`: AbiWord $(version abiword), \`abiword --to=rtf\`.
- \`04-pandoc-markdown.rtf\`: pandoc $(version pandoc), \`pandoc -s -t rtf\` from Markdown.
- \`05-latex2rtf-cp1251.rtf\`: latex2rtf $(version latex2rtf) from LaTeX in Windows-1251.
- \`06-libreoffice-cut-final-brace.rtf\`: 01 without its final brace.
- \`07-abiword-extra-brace.rtf\`: 03 with a brace too many and text after it.
- \`08-not-rtf.rtf\`: plain text.
EOF
echo "made: $(ls "$out" | tr '\n' ' ')"
