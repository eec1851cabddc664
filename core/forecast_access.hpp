// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/folder_access.hpp"
#include "core/fs.hpp"
#include "core/rename_run.hpp"

namespace brismont {

/// The forecast's way to a folder: every look goes to the disk through the same folder handle the
/// run uses, and a rename is answered with the error the system would give, without being made.
/// Names freed or taken by earlier pairs are remembered by the folder they lie in (found as the
/// system finds it) and their name, so that two paths to one entry are one entry.
class ForecastAccess final : public FileAccess {
 public:
  explicit ForecastAccess(const std::string& folder) : disk_(folder, 0) {}

  bool file_exists(const std::string& path) override;
  int rename_no_replace(const std::string& from, const std::string& to) override;
  std::optional<fs::FileId> file_id(const std::string& path) override;
  void take_hold() override { disk_.take_hold(); }
  std::unique_ptr<UndoJournal> start_undo(const std::string& path, std::string folder_line) override;
  bool beyond_forecast(const std::string& source_path, const std::string& new_path) override;

 private:
  fs::Place place(const std::string& path) const { return disk_.folder().place(path); }
  // What the place holds now: the entry an earlier pair moved there, nothing where one moved
  // away, else what the disk holds.
  std::optional<fs::Entry> entry_at(const fs::Place& place) const;
  static std::string key(const fs::Place& place);

  FolderAccess disk_;
  std::unordered_map<std::string, std::optional<fs::Entry>> moved_;
  // Last names of pairs whose outcome is unknown: any entry of that name may have moved.
  std::unordered_set<std::string> uncertain_names_;
  // A link moved by an earlier pair changes where paths through it lead.
  bool link_moved_ = false;
  unsigned long long made_files_ = 0;
};

}  // namespace brismont
