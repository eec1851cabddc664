// SPDX-License-Identifier: MIT
#include "core/text_lines.hpp"

#include "core/code_pages.hpp"
#include "core/utf8.hpp"

namespace brismont {

// The views point into the caller's bytes, so they stay valid only while that storage does.
std::vector<std::string_view> split_lines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  const char* start = p;
  while (p < end) {
    const char c = *p;
    if (c != '\n' && c != '\r') {
      ++p;
      continue;
    }
    lines.emplace_back(start, static_cast<std::size_t>(p - start));
    ++p;
    // CR LF counts as one break, while two equal breaks enclose an empty line: "a\r\n\r\nb" gives
    // "a", "" and "b".
    if (c == '\r' && p < end && *p == '\n') ++p;
    start = p;
  }
  if (start < end) lines.emplace_back(start, static_cast<std::size_t>(end - start));
  return lines;
}

PackedLines read_list_lines(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  // Cutting before the split keeps the text in front of the NUL as the last row: "a\nb\0c" gives
  // "a" and "b".
  if (const auto nul = bytes.find('\0'); nul != std::string_view::npos)
    bytes = bytes.substr(0, nul);
  PackedLines rows;
  const auto lines = split_lines(bytes);
  rows.reserve(lines.size(), bytes.size());
  for (const auto line : lines) {
    // The encoding is chosen for each line alone, so one file may mix both.
    if (is_valid_utf8(line)) {
      rows.push_back(line);
    } else {
      // Files of the old program hold Windows-1251 text.
      rows.push_back(decode_windows_1251(line));
    }
  }
  return rows;
}

}  // namespace brismont
