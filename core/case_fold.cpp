// SPDX-License-Identifier: MIT
#include "core/case_fold.hpp"

#include <locale.h>
#include <wctype.h>

#include <array>

#include "core/utf8.hpp"

namespace brismont {

namespace {

constexpr bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

constexpr unsigned char ascii_lower(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// The C library's own table of Unicode letter case, whatever locale the process runs in.
locale_t unicode_locale() {
  static const locale_t locale =
      newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return locale;
}

char32_t fold_by_library(char32_t c) {
  if (c == 0x3C2) return 0x3C3;  // final sigma sorts with sigma
  const locale_t locale = unicode_locale();
  if (locale == static_cast<locale_t>(nullptr)) return c;
  const auto folded = static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), locale));
  // U+0130 (dotted capital I) and the Kelvin sign would fold to ASCII letters; they are left
  // alone so that no non-ASCII character ever compares equal to an ASCII one, which keeps the
  // ASCII fast path exact.
  return folded < 0x80 ? c : folded;
}

// The scripts that names are mostly written in (Latin, Greek, Cyrillic, Armenian, Georgian, ...)
// lie below this: their folds are asked of the library once and then looked up.
constexpr char32_t kTabled = 0x3000;

const std::array<char16_t, kTabled>& fold_table() {
  static const std::array<char16_t, kTabled> table = [] {
    std::array<char16_t, kTabled> folds{};
    for (char32_t c = 0; c < kTabled; ++c) {
      const char32_t folded =
          c < 0x80 ? ascii_lower(static_cast<unsigned char>(c)) : fold_by_library(c);
      folds[c] = static_cast<char16_t>(folded <= 0xFFFF ? folded : c);
    }
    return folds;
  }();
  return table;
}

}  // namespace

char32_t fold_case(char32_t c) {
  if (c < 0x80) return ascii_lower(static_cast<unsigned char>(c));
  if (c < kTabled) return fold_table()[c];
  // Raw byte keys and surrogates are no characters: they stand as they are.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return c;
  return fold_by_library(c);
}

char32_t next_character(std::string_view s, std::size_t& pos) {
  char32_t c;
  const std::size_t length = decode_utf8(s.substr(pos), c);
  if (length == 0) return raw_byte_key(static_cast<unsigned char>(s[pos++]));
  pos += length;
  return c;
}

// FNV-1a over the folded code points.
std::uint64_t folded_hash(std::string_view name) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (std::size_t pos = 0; pos < name.size();) {
    const auto byte = static_cast<unsigned char>(name[pos]);
    char32_t c;
    if (byte < 0x80) {
      c = ascii_lower(byte);
      ++pos;
    } else {
      c = fold_case(next_character(name, pos));
    }
    h = (h ^ c) * 0x100000001b3ULL;
  }
  return h;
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

std::string folded(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t pos = 0; pos < name.size();) {
    const std::size_t start = pos;
    const char32_t c = next_character(name, pos);
    if (c > 0x10FFFF) {
      out.append(name.substr(start, pos - start));  // a raw byte
    } else {
      append_utf8(out, fold_case(c));
    }
  }
  return out;
}

std::string with_case_changed(std::string_view name) {
  const locale_t locale = unicode_locale();
  for (std::size_t pos = 0; pos < name.size();) {
    const std::size_t start = pos;
    const char32_t c = next_character(name, pos);
    if (c > 0x10FFFF) continue;
    char32_t other = fold_case(c);
    if (other == c && locale != static_cast<locale_t>(nullptr))
      other = static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), locale));
    // Only a turn that folds back to the same letter names the same entry where case is ignored.
    if (other == c || fold_case(other) != fold_case(c) || (c < 0x80) != (other < 0x80)) continue;
    std::string out(name.substr(0, start));
    append_utf8(out, other);
    out.append(name.substr(pos));
    return out;
  }
  return {};
}

}  // namespace brismont
