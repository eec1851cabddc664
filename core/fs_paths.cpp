// SPDX-License-Identifier: MIT
#include "core/fs.hpp"

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace brismont::fs {

namespace {
// Splits paths as plain text at one point, just past the last separator, which separates name from
// folder and so also gives the row prefix and the rows' folder. Only absolute, real_path and
// followed_kind ask the system, taking its failures as error codes rather than exceptions.
constexpr char separator = '/';

// "/photos/v1.2" gives 8; without a separator the answer is 0, so the whole path is the name.
std::size_t after_last_separator(std::string_view path) {
  const std::size_t last = path.rfind(separator);
  return last == std::string_view::npos ? 0 : last + 1;
}
}  // namespace

bool is_separator(char c) { return c == separator; }

std::string_view extension(std::string_view path) {
  const std::size_t start = after_last_separator(path);
  const std::size_t dot = path.rfind('.');
  // A dot before the name belongs to a folder: "v1.2/readme" has its dot at 2 and its name at 5.
  if (dot == std::string_view::npos || dot < start) return {};
  return path.substr(dot);
}

std::string_view name_part(std::string_view path) {
  return path.substr(after_last_separator(path));
}

std::string_view folder_part(std::string_view path) {
  return path.substr(0, after_last_separator(path));
}

std::string_view row_prefix(std::string_view folder) { return name_part(folder); }

std::string folder_of_rows(std::string_view folder) {
  // An empty folder line also returns here and stays empty, not "./".
  if (row_prefix(folder).empty()) return std::string(folder);
  const std::string_view above = folder_part(folder);
  return above.empty() ? std::string("./") : std::string(above);
}

std::string absolute(const std::string& path) {
  const std::filesystem::path p(path);
  if (p.is_absolute()) return path;
  std::error_code ec;
  const std::filesystem::path cwd = std::filesystem::current_path(ec);
  // Without a readable working directory the path comes back still relative.
  if (ec) return path;
  return with_separator(cwd.string()) + path;
}

std::string with_separator(std::string folder) {
  // An empty folder stays empty, since a lone separator would name the root.
  if (!folder.empty() && !is_separator(folder.back())) folder += separator;
  return folder;
}

std::string clean_path(const std::string& path) {
  // Taken below the root, so that ".." never climbs above it.
  std::string cleaned = std::filesystem::path(separator + path).lexically_normal().string();
  // A path of separators alone stays as it is written there.
  if (cleaned.find_first_not_of(separator) == std::string::npos) return std::string(1, separator);
  return cleaned;
}

std::optional<std::string> real_path(const std::string& path) {
  std::error_code ec;
  std::filesystem::path real = std::filesystem::canonical(path, ec);
  if (ec) return std::nullopt;
  return std::move(real).string();
}

KindOrError followed_kind(const std::string& path) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  switch (status.type()) {
    case std::filesystem::file_type::not_found: return {std::nullopt, ENOENT};
    // The look itself failed, for instance on a loop of links, and ec holds the reason.
    case std::filesystem::file_type::none: return {std::nullopt, ec.value()};
    case std::filesystem::file_type::regular: return {EntryKind::file, 0};
    case std::filesystem::file_type::directory: return {EntryKind::folder, 0};
    default: return {EntryKind::other, 0};
  }
}

}  // namespace brismont::fs
