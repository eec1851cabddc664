// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace brismont {

/// The Unicode character of one byte in a Windows single-byte code page (1250..1258, 874);
/// code pages without a table are read as 1252.
char32_t decode_code_page_byte(unsigned code_page, unsigned char byte);

/// The characters of bytes 0x80..0xFF of a code page (undefined bytes as U+FFFD); 1252's for
/// code pages without a table.
const char16_t* code_page_high_half(unsigned code_page);

/// The Windows code page of an RTF \fcharsetN (0 = 1252, 204 = 1251, 238 = 1250, ...), if known.
std::optional<unsigned> code_page_of_charset(int charset);

/// The Windows-1251 byte of a character, if it has one above 127.
std::optional<unsigned char> encode_windows_1251(char32_t c);

/// Appends a code point to UTF-8 text (U+DC80..U+DCFF as the raw byte 0x80..0xFF).
void append_utf8(std::string& out, char32_t c);

/// Writes the bytes that append_utf8 appends (at most 4) to out; returns their count.
std::size_t encode_utf8(char32_t c, char* out);

/// Decodes the UTF-8 character at the start of bytes into c; returns its length in bytes, or 0
/// when the bytes do not start with a valid UTF-8 character.
std::size_t decode_utf8(std::string_view bytes, char32_t& c);

/// True when the bytes are valid UTF-8.
bool is_valid_utf8(std::string_view bytes);

/// Text in Windows-1251 as UTF-8.
std::string decode_windows_1251(std::string_view bytes);

}  // namespace brismont
