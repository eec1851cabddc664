// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace brismont {

/// Three-way comparison of two UTF-8 byte strings ignoring letter case (ASCII, Latin-1 and Cyrillic
/// letters fold to lower case); bytes that are not valid UTF-8 compare as themselves.
int compare_ignoring_case(std::string_view a, std::string_view b);

/// True when a sorts before b ignoring letter case (a strict weak order for std::stable_sort).
inline bool less_ignoring_case(std::string_view a, std::string_view b) {
  return compare_ignoring_case(a, b) < 0;
}

/// The lower-case form of one code point (identity for code points without a folded form).
char32_t fold_case(char32_t c);

}  // namespace brismont
