// SPDX-License-Identifier: MIT
#include "core/rtf_writer.hpp"

#include <array>
#include <charconv>

#include "core/code_pages.hpp"
#include "core/utf8.hpp"

namespace brismont {
namespace {

// What a rich-edit control on a Cyrillic system writes for unformatted text in 8-point
// MS Sans Serif; the space ends \fs16, so a line may start with a space of its own. Two marks say
// that the pairs stand in run order: a keyword of the document information, which word
// processors keep when they save the file again, and the ignorable destination that earlier
// versions of this program read (word processors drop it).
constexpr std::string_view kHeader =
    "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049"
    "{\\fonttbl{\\f0\\fnil\\fcharset204 MS Sans Serif;}}"
    "{\\info{\\keywords brismont-run-order}}{\\*\\brismontrunorder}\r\n"
    "\\viewkind4\\uc1\\pard\\f0\\fs16 ";
constexpr std::string_view kParagraphEnd = "\\par\r\n";
constexpr std::string_view kDocumentEnd = "}\r\n";

// Bytes written as they stand: printable ASCII except the three RTF specials.
constexpr std::array<bool, 256> kPlain = [] {
  std::array<bool, 256> plain{};
  for (int b = 0x20; b < 0x7F; ++b) plain[b] = b != '\\' && b != '{' && b != '}';
  return plain;
}();

void append_hex(std::string& out, unsigned char byte) {
  constexpr char kDigits[] = "0123456789abcdef";
  const char escape[4] = {'\\', '\'', kDigits[byte >> 4], kDigits[byte & 0x0F]};
  out.append(escape, 4);
}

void append_unit(std::string& out, char32_t unit) {
  // \uN takes a signed 16-bit N; "?" is the one fallback character that \uc1 announces.
  const int n = unit >= 0x8000 ? static_cast<int>(unit) - 0x10000 : static_cast<int>(unit);
  char buf[12] = {'\\', 'u'};
  char* end = std::to_chars(buf + 2, buf + sizeof buf - 1, n).ptr;
  *end++ = '?';
  out.append(buf, static_cast<std::size_t>(end - buf));
}

}  // namespace

std::string rtf_document_start() { return std::string(kHeader); }

std::string rtf_document_end() { return std::string(kDocumentEnd); }

void append_rtf_paragraph(std::string& out, std::string_view line) {
  const char* p = line.data();
  const char* const end = p + line.size();
  while (p < end) {
    const char* run = p;
    while (p < end && kPlain[static_cast<unsigned char>(*p)]) ++p;
    out.append(run, static_cast<std::size_t>(p - run));
    if (p == end) break;
    const auto byte = static_cast<unsigned char>(*p);
    if (byte == '\\' || byte == '{' || byte == '}') {
      const char escape[2] = {'\\', *p};
      out.append(escape, 2);
      ++p;
      continue;
    }
    if (byte < 0x80) {
      // A control character stays a character of its line, never a line break.
      append_hex(out, byte);
      ++p;
      continue;
    }
    // The letters of Russian names take the short way; every other character the general one.
    if ((byte == 0xD0 || byte == 0xD1) && end - p >= 2 &&
        (static_cast<unsigned char>(p[1]) & 0xC0) == 0x80) {
      const char32_t c = (char32_t(byte & 0x1F) << 6) | (static_cast<unsigned char>(p[1]) & 0x3F);
      if (c >= 0x0410 && c <= 0x044F) {
        append_hex(out, static_cast<unsigned char>(0xC0 + (c - 0x0410)));
        p += 2;
        continue;
      }
    }
    char32_t c;
    const std::size_t n = decode_utf8(std::string_view(p, static_cast<std::size_t>(end - p)), c);
    if (n == 0) {
      append_unit(out, 0xDC00 + byte);
      ++p;
      continue;
    }
    p += n;
    if (const auto cp1251 = encode_windows_1251(c)) {
      append_hex(out, *cp1251);
    } else if (c < 0x10000) {
      append_unit(out, c);
    } else {
      append_unit(out, 0xD800 + ((c - 0x10000) >> 10));
      append_unit(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  out.append(kParagraphEnd);
}

std::string rtf_paragraph(std::string_view line) {
  std::string out;
  out.reserve(line.size() + kParagraphEnd.size() + 8);
  append_rtf_paragraph(out, line);
  return out;
}

std::string write_rtf(const std::vector<std::string>& lines) {
  std::size_t size = kHeader.size() + kDocumentEnd.size();
  for (const auto& line : lines) size += line.size() + kParagraphEnd.size();
  std::string out;
  out.reserve(size + size / 4);
  out.append(kHeader);
  for (const auto& line : lines) append_rtf_paragraph(out, line);
  out.append(kDocumentEnd);
  return out;
}

}  // namespace brismont
