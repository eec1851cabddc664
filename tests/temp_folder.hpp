// SPDX-License-Identifier: MIT
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace brismont::test {

/// A fresh folder under the temporary directory, removed with everything in it at the end.
class TempFolder {
 public:
  /// A folder under `under` (the temporary directory unless told).
  explicit TempFolder(const std::filesystem::path& under = std::filesystem::temp_directory_path()) {
    std::string pattern = (under / "brismont-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempFolder() {
    // A folder a test made read-only is opened up again, or its files could not be removed.
    std::error_code ec;
    const auto open_up = [&](const std::filesystem::path& folder) {
      std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
    };
    open_up(path_);
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      if (it->is_directory(ec) && !it->is_symlink(ec)) open_up(it->path());
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  /// The folder as the rename list holds it: ending with the separator.
  std::string folder() const { return path_.string() + "/"; }
  std::filesystem::path path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  /// Creates a file holding its own name, so that a test can tell which file ended where.
  void write(std::string_view name) const { write(name, name); }
  /// Creates a file holding `content`, which may be empty.
  void write(std::string_view name, std::string_view content) const {
    std::ofstream(path_ / name, std::ios::binary) << content;
  }
  /// The content of a file, or "" when missing.
  std::string read(std::string_view name) const { return read_path(path_ / name); }
  /// The content of any file, or "" when missing.
  static std::string read_path(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool has(std::string_view name) const {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path_ / name, ec));
  }

 private:
  std::filesystem::path path_;
};

}  // namespace brismont::test
