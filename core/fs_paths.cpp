// SPDX-License-Identifier: MIT
#include "core/fs.hpp"

namespace brismont::fs {

namespace {
#ifdef _WIN32
constexpr std::string_view separators = "\\/:";
#else
constexpr std::string_view separators = "/";
#endif

std::size_t after_last_separator(std::string_view path) {
#ifdef _WIN32
  const std::size_t last = path.find_last_of(separators);
#else
  const std::size_t last = path.rfind('/');  // one byte to look for: no set to scan per byte
#endif
  return last == std::string_view::npos ? 0 : last + 1;
}
}  // namespace

bool is_separator(char c) { return separators.find(c) != std::string_view::npos; }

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
