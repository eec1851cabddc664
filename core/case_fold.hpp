// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace brismont {

/// Three-way comparison of two UTF-8 byte strings ignoring letter case (every letter of Unicode
/// folds to lower case); bytes that are not valid UTF-8 compare as themselves.
int compare_ignoring_case(std::string_view a, std::string_view b);

/// True when a sorts before b ignoring letter case (a strict weak order for std::stable_sort).
inline bool less_ignoring_case(std::string_view a, std::string_view b) {
  return compare_ignoring_case(a, b) < 0;
}

/// The lower-case form of one code point, by the C library's Unicode table (identity for code
/// points without one; never an ASCII character for one beyond ASCII; final sigma as sigma).
char32_t fold_case(char32_t c);

/// The sort key of a byte that does not start a valid UTF-8 character: above every code point.
constexpr char32_t raw_byte_key(unsigned char byte) { return char32_t{0x110000} + byte; }

/// Reads one character of s at `pos` and moves `pos` past it: a valid UTF-8 sequence gives its
/// code point, any other byte gives raw_byte_key of itself and moves by one. pos < s.size().
char32_t next_character(std::string_view s, std::size_t& pos);

/// The name with every letter folded as compare_ignoring_case folds it: two names that compare
/// equal ignoring case give the same text. Bytes that are not valid UTF-8 stay as they are.
std::string folded(std::string_view name);

/// A name as a file system that ignores letter case may take it, reduced to a number: two names
/// that compare equal ignoring case give the same number (two other names rarely do). Nothing is
/// copied, and only a byte above ASCII costs a decoding.
std::uint64_t folded_hash(std::string_view name);

/// The name with the case of its first letter that has another case turned over ("a.txt" gives
/// "A.txt", "Foto" gives "foto"); empty when no letter of it has another case.
std::string with_case_changed(std::string_view name);

}  // namespace brismont
