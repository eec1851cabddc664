// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/packed_lines.hpp"

namespace brismont {

/// The rows of a list file: lines end at CR LF, LF or CR; a NUL ends the text; a final line
/// break adds no empty row; a BOM at the start is dropped; a line that is valid UTF-8 is taken
/// byte for byte, any other line is decoded from Windows-1251.
PackedLines read_list_lines(std::string_view bytes);

/// Splits bytes into lines at CR LF, LF or CR, with nothing decoded (the empty line after a
/// final line break is not counted).
std::vector<std::string_view> split_lines(std::string_view bytes);

}  // namespace brismont
