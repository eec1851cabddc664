// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace brismont {

/// Appends a code point to UTF-8 text (U+DC80..U+DCFF as the raw byte 0x80..0xFF).
void append_utf8(std::string& out, char32_t c);

/// Writes the bytes that append_utf8 appends (at most 4) to out; returns their count.
std::size_t encode_utf8(char32_t c, char* out);

/// Decodes the UTF-8 character at the start of bytes into c; returns its length in bytes, or 0
/// when the bytes do not start with a valid UTF-8 character.
std::size_t decode_utf8(std::string_view bytes, char32_t& c);

/// True when the bytes are valid UTF-8.
bool is_valid_utf8(std::string_view bytes);

}  // namespace brismont
