// SPDX-License-Identifier: MIT
#include "core/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace brismont {

// The caller's buffer needs room for four bytes; no terminator is written.
std::size_t encode_utf8(char32_t c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  // This must come before the surrogate check below, which would replace these values too. U+DC80
  // gives the single byte 0x80, so the output as a whole need not be valid UTF-8.
  if (c >= 0xDC80 && c <= 0xDCFF) {
    out[0] = static_cast<char>(c - 0xDC00);
    return 1;
  }
  // Any other surrogate or a value beyond Unicode has no UTF-8 form.
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
  // The lead byte takes the high bits and each following byte six more: U+0416 gives D0 96. The
  // replacement U+FFFD falls through to the three-byte form.
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
    return;
  }
  char buf[4];
  out.append(buf, encode_utf8(c, buf));
}

// On a return of 0, c is left unwritten. A raw byte that encode_utf8 made from U+DC80..U+DCFF is
// not turned back into that code point here.
std::size_t decode_utf8(std::string_view bytes, char32_t& c) {
  if (bytes.empty()) return 0;
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  const unsigned char b0 = s[0];
  if (b0 < 0x80) {
    c = b0;
    return 1;
  }
  // Checks the bound before reading, so a character cut off by the end of the input is refused
  // rather than read past.
  auto cont = [&](std::size_t i) { return i < size && (s[i] & 0xC0) == 0x80; };
  // C0 and C1 are left out because they could only start overlong forms of ASCII; 80..BF cannot
  // start a character.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    if (!cont(1)) return 0;
    c = (char32_t(b0 & 0x1F) << 6) | (s[1] & 0x3F);
    return 2;
  }
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    // Overlong forms and UTF-16 surrogates are not valid UTF-8.
    if (b0 == 0xE0 && s[1] < 0xA0) return 0;
    // ED A0 would begin U+D800, the first surrogate.
    if (b0 == 0xED && s[1] >= 0xA0) return 0;
    c = (char32_t(b0 & 0x0F) << 12) | (char32_t(s[1] & 0x3F) << 6) | (s[2] & 0x3F);
    return 3;
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    // A smaller second byte would encode a value below U+10000, which has a shorter form.
    if (b0 == 0xF0 && s[1] < 0x90) return 0;
    // F4 90 would begin U+110000, just beyond the last code point.
    if (b0 == 0xF4 && s[1] >= 0x90) return 0;
    c = (char32_t(b0 & 0x07) << 18) | (char32_t(s[1] & 0x3F) << 12) | (char32_t(s[2] & 0x3F) << 6) |
        (s[3] & 0x3F);
    return 4;
  }
  return 0;
}

bool is_valid_utf8(std::string_view bytes) {
  std::size_t i = 0;
  const std::size_t size = bytes.size();
  while (i < size) {
    // Names are mostly ASCII: test eight bytes at a time.
    while (i + 8 <= size) {
      std::uint64_t word;
      std::memcpy(&word, bytes.data() + i, 8);
      // The mask picks the top bit of all eight bytes, so the byte order of the machine does not
      // matter. On a hit, i stays put and the code below steps through the word one character at a
      // time.
      if (word & 0x8080808080808080ULL) break;
      i += 8;
    }
    // The inner loop can end exactly at the end of the input, where bytes[i] must not be read.
    if (i >= size) break;
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    char32_t c;
    const std::size_t n = decode_utf8(bytes.substr(i), c);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

}  // namespace brismont
