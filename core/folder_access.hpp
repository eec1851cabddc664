// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <set>

#include "core/fs.hpp"
#include "core/rename_run.hpp"

namespace brismont {

/// The rename run's way to a real folder. A long run reads the folder once, so that a source
/// that is no folder is renamed without a look first.
class FolderAccess final : public FileAccess {
 public:
  FolderAccess(const std::string& folder, std::size_t pairs);

  bool file_exists(const std::string& path) override { return folder_.file_exists(path); }
  bool known_no_folder(const std::string& path) override;
  int rename_no_replace(const std::string& from, const std::string& to) override {
    return folder_.rename_no_replace(from, to);
  }
  std::optional<fs::FileId> file_id(const std::string& path) override { return folder_.file_id(path); }

 private:
  // Ordered ignoring case, so that a name is found under any spelling of it.
  struct IgnoringCase {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };

  fs::Folder folder_;
  std::set<std::string, IgnoringCase> folders_;  // the folder's subfolders
  bool listed_ = false;
};

}  // namespace brismont
