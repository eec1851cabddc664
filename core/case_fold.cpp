// SPDX-License-Identifier: MIT
#include "core/case_fold.hpp"

#include "core/utf8.hpp"

namespace brismont {

namespace {

constexpr bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

constexpr unsigned char ascii_lower(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// Upper-case letters of the alternating blocks (Latin Extended-A, Cyrillic supplements) stand at
// the even or odd code point of each pair, the lower-case letter just after.
constexpr char32_t fold_pair(char32_t c, bool upper_is_even) {
  return ((c & 1) == 0) == upper_is_even ? c + 1 : c;
}

}  // namespace

char32_t fold_case(char32_t c) {
  if (c < 0x80) return ascii_lower(static_cast<unsigned char>(c));
  if (c < 0x100) return (c >= 0xC0 && c <= 0xDE && c != 0xD7) ? c + 0x20 : c;
  if (c < 0x180) {
    // U+0130 (dotted capital I) would fold to ASCII "i"; it is left alone so that no non-ASCII
    // character ever compares equal to an ASCII one, which keeps the ASCII fast path exact.
    if (c <= 0x12F || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
      return fold_pair(c, true);
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return fold_pair(c, false);
    if (c == 0x178) return 0xFF;
    return c;
  }
  if (c >= 0x370 && c < 0x400) {
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;
    if (c == 0x386) return 0x3AC;
    if (c >= 0x388 && c <= 0x38A) return c + 0x25;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 0x3F;
    if (c == 0x3C2) return 0x3C3;  // final sigma sorts with sigma
    return c;
  }
  if (c >= 0x400 && c < 0x530) {
    if (c < 0x410) return c + 0x50;
    if (c < 0x430) return c + 0x20;
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0))
      return fold_pair(c, true);
    if (c == 0x4C0) return 0x4CF;
    if (c >= 0x4C1 && c <= 0x4CE) return fold_pair(c, false);
    return c;
  }
  return c;
}

char32_t next_character(std::string_view s, std::size_t& pos) {
  char32_t c;
  const std::size_t length = decode_utf8(s.substr(pos), c);
  if (length == 0) return raw_byte_key(static_cast<unsigned char>(s[pos++]));
  pos += length;
  return c;
}

int compare_ignoring_case(std::string_view a, std::string_view b) {
  // Equal bytes compare equal whatever they encode, so the common prefix is skipped unread. The
  // scan resumes where a character starts in both strings: at a byte that is not a continuation
  // byte in either (the byte after a string's end counts as none).
  const std::size_t shorter = a.size() < b.size() ? a.size() : b.size();
  std::size_t same = 0;
  while (same < shorter && a[same] == b[same]) ++same;
  if (same == a.size() && same == b.size()) return 0;
  const auto continues = [](std::string_view s, std::size_t k) {
    return k < s.size() && is_continuation(static_cast<unsigned char>(s[k]));
  };
  while (same > 0 && (continues(a, same) || continues(b, same))) --same;
  std::size_t i = same;
  std::size_t j = same;
  while (i < a.size() && j < b.size()) {
    const auto ca = static_cast<unsigned char>(a[i]);
    const auto cb = static_cast<unsigned char>(b[j]);
    if ((ca | cb) < 0x80) {
      if (ca != cb) {
        const unsigned char la = ascii_lower(ca);
        const unsigned char lb = ascii_lower(cb);
        if (la != lb) return la < lb ? -1 : 1;
      }
      ++i;
      ++j;
      continue;
    }
    const char32_t ka = fold_case(next_character(a, i));
    const char32_t kb = fold_case(next_character(b, j));
    if (ka != kb) return ka < kb ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

}  // namespace brismont
