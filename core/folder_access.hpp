// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <set>

#include "core/fs.hpp"
#include "core/rename_run.hpp"

namespace brismont {

/// The rename run's way to a real folder. A long run reads the folder once, so that a source
/// that is no folder is renamed without a look first. Until take_hold() paths are used as they
/// stand.
class FolderAccess final : public FileAccess {
 public:
  FolderAccess(const std::string& folder, std::size_t pairs) : path_(folder), pairs_(pairs) {}

  bool file_exists(const std::string& path) override { return folder().file_exists(path); }
  bool known_no_folder(const std::string& path) override;
  int rename_no_replace(const std::string& from, const std::string& to) override {
    return folder().rename_no_replace(from, to);
  }
  std::optional<fs::FileId> file_id(const std::string& path) override { return folder().file_id(path); }
  void take_hold() override;

  /// The folder as the run reaches it: held once take_hold() opened it, else paths as they stand.
  const fs::Folder& folder() const { return held_ ? *held_ : unheld_; }

 private:
  // Ordered ignoring case, so that a name is found under any spelling of it.
  struct IgnoringCase {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };

  std::string path_;
  std::size_t pairs_;
  std::optional<fs::Folder> held_;
  fs::Folder unheld_{std::string()};  // no folder: every path as it stands
  std::set<std::string, IgnoringCase> folders_;  // the folder's subfolders
  bool listed_ = false;
};

}  // namespace brismont
