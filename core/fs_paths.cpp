// SPDX-License-Identifier: MIT
#include "core/fs.hpp"

namespace brismont::fs {

bool is_separator(char c) {
#ifdef _WIN32
  return c == '\\' || c == '/' || c == ':';
#else
  return c == '/';
#endif
}

namespace {
std::size_t after_last_separator(std::string_view path) {
  for (std::size_t i = path.size(); i > 0; --i)
    if (is_separator(path[i - 1])) return i;
  return 0;
}
}  // namespace

std::string_view extension(std::string_view path) {
  const std::size_t start = after_last_separator(path);
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || dot < start) return {};
  return path.substr(dot);
}

std::string_view name_part(std::string_view path) { return path.substr(after_last_separator(path)); }

std::string_view folder_part(std::string_view path) { return path.substr(0, after_last_separator(path)); }

std::string with_separator(std::string folder) {
#ifdef _WIN32
  constexpr char separator = '\\';
#else
  constexpr char separator = '/';
#endif
  if (!folder.empty() && !is_separator(folder.back())) folder += separator;
  return folder;
}

}  // namespace brismont::fs
