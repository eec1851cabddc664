// SPDX-License-Identifier: MIT
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace brismont::bench {

/// A fresh folder of the benchmark's own under the temporary directory, removed with everything
/// in it at the end.
class BenchFolder {
 public:
  BenchFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "brismont-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    path_ = pattern + "/";
  }
  ~BenchFolder() { std::filesystem::remove_all(path_); }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;

  /// The folder's path, ending in "/".
  const std::string& path() const { return path_; }
  /// The path of a name in the folder.
  std::string file(const std::string& name) const { return path_ + name; }
  /// Makes an empty file of that name.
  void touch(const std::string& name) const {
    const int fd = ::open(file(name).c_str(), O_CREAT | O_WRONLY, 0644);
    if (fd < 0) std::abort();
    ::close(fd);
  }

 private:
  std::string path_;
};

/// The name of file `i` on one side of a folder renamed back and forth: "IMG_a0000042.jpg" on
/// side 'a', "IMG_b0000042.jpg" on side 'b' (12 characters before the extension).
inline std::string side_name(char side, std::size_t i) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "IMG_%c%07zu.jpg", side, i);
  return buffer;
}

}  // namespace brismont::bench
