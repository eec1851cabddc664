// SPDX-License-Identifier: MIT
// Any bytes read as a list file give rows of valid UTF-8 without line breaks or NULs.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/text_lines.hpp"
#include "core/utf8.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto rows = brismont::read_list_lines(bytes);
  if (rows.size() > brismont::split_lines(bytes).size()) __builtin_trap();
  for (const auto& row : rows) {
    if (!brismont::is_valid_utf8(row)) __builtin_trap();
    if (row.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
      __builtin_trap();
  }
  return 0;
}
