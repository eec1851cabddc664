// SPDX-License-Identifier: MIT
#pragma once

#include <cerrno>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/fs.hpp"
#include "core/result_lists.hpp"

namespace brismont {

class UndoJournal;

/// How the rename run reaches the files of its folder: the real folder, or a forecast that
/// touches nothing. Every name is relative to the folder the access was made for (the path is
/// folder + name); only the undo file's path is taken as it stands.
class FileAccess {
 public:
  virtual ~FileAccess() = default;
  /// True when a file (not a folder) exists under the name.
  virtual bool file_exists(const std::string& name) = 0;
  /// True when the name is known to name no folder without a look at the disk. The run then
  /// renames such a source at once and learns from the rename itself whether it was there.
  virtual bool known_no_folder(const std::string& /*name*/) { return false; }
  /// Renames without replacing anything; 0 or the system's error number.
  virtual int rename_no_replace(const std::string& from, const std::string& to) = 0;
  /// The identity of the entry under the name, or nothing when there is none.
  virtual std::optional<fs::FileId> file_id(const std::string& name) = 0;
  /// Gives an entry another spelling of its name, `to` differing from `from` only in letter
  /// case, after the no-replace rename found `to` taken. Where `to` leads to the entry itself (a
  /// folder that ignores letter case), it goes through a free name: two no-replace renames.
  /// Returns 0; EEXIST when another entry holds `to`; else the system's error, with the entry
  /// back under `from`, or, when even that failed, under the free name put in `stranded`.
  virtual int rename_spelling(const std::string& /*from*/, const std::string& /*to*/,
                              std::string& /*stranded*/) {
    return EEXIST;
  }
  /// The kind of file system the folder lies on, which decides the names it allows.
  virtual MountKind mount_kind() { return MountKind::unix_like; }
  /// Called once the undo question is answered, right before the first pair: a real folder is
  /// opened (and, for a long list, read) only now, so that a folder renamed or replaced while the
  /// user chose the undo file is not renamed in.
  virtual void open_folder() {}
  /// Asked before open_folder() by a run that checks pairs ahead of their renames: the folder's
  /// reading hands the name of each of its other entries (no subfolder) to `seen`.
  virtual void pass_entries_to(std::function<void(std::string_view)> /*seen*/) {}
  /// True once open_folder() read the whole folder, every entry handed to pass_entries_to's
  /// function.
  virtual bool entries_read() const { return false; }
  /// True when a forecast cannot tell what the run would meet for this pair (its source name and
  /// its new name, empty when it has none); the pair is then listed in "Can not to rename" as
  /// ReasonKind::unknown.
  virtual bool beyond_forecast(const std::string& /*source*/, const std::string& /*new_name*/) {
    return false;
  }
};

/// How the run makes its undo file: the real one, with UndoJournal, or for the forecast none at
/// all (ForecastAccess). Chosen where the run is set up; tests stand in for it to stage a test
/// save that left no file.
class UndoSave {
 public:
  virtual ~UndoSave() = default;
  /// The test save: the undo file at `path` holding the folder line (may throw brismont::Error as
  /// UndoJournal does). A forecast makes no file and returns nothing, yet from then on it sees a
  /// file at the path, as the run would.
  virtual std::unique_ptr<UndoJournal> start_undo(const std::string& path, std::string folder_line);
  /// The identity of the file the test save left at `path`, or nothing when no file is there.
  virtual std::optional<fs::FileId> undo_file(const std::string& path);
};

/// The rename run's way to a real folder. A long run reads the folder once, so that a source
/// that is no folder is renamed without a look first. The folder is opened by open_folder().
class FolderAccess final : public FileAccess {
 public:
  /// With `renames` false (a forecast), nothing is ever made in the folder, also not to learn
  /// how its mount renames.
  FolderAccess(const std::string& folder, std::size_t pairs, bool renames = true)
      : path_(folder), pairs_(pairs), renames_(renames) {}

  bool file_exists(const std::string& name) override { return folder().file_exists(name); }
  bool known_no_folder(const std::string& name) override;
  int rename_no_replace(const std::string& from, const std::string& to) override {
    return folder().rename_no_replace(from, to);
  }
  std::optional<fs::FileId> file_id(const std::string& name) override {
    return folder().file_id(name);
  }
  int rename_spelling(const std::string& from, const std::string& to,
                      std::string& stranded) override;
  MountKind mount_kind() override;
  /// Opens the folder; for a run with pairs, also learns how its mount renames without ever
  /// replacing anything, and throws brismont::Error naming the mount where there is no such way.
  void open_folder() override;
  void pass_entries_to(std::function<void(std::string_view)> seen) override {
    seen_ = std::move(seen);
  }
  bool entries_read() const override { return listed_ && seen_; }

  /// The folder as the run reaches it: held once open_folder() opened it, else by its path.
  const fs::Folder& folder() const { return held_ ? *held_ : unheld_; }

 private:
  // Ordered ignoring case, so that a name is found under any spelling of it.
  struct IgnoringCase {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };

  std::string path_;
  std::size_t pairs_;
  bool renames_;
  std::optional<fs::Folder> held_;
  fs::Folder unheld_{path_, false};              // until then, every name by its path
  std::set<std::string, IgnoringCase> folders_;  // the folder's subfolders
  std::function<void(std::string_view)> seen_;   // takes the other entries of the reading
  bool listed_ = false;
};

/// The forecast's way to a folder: every look goes to the disk through the same folder handle the
/// run uses, and a rename is answered with the error the system would give, without being made.
/// Names freed or taken by earlier pairs are remembered by the folder they lie in (found as the
/// system finds it) and their name, so that two paths to one entry are one entry. Its undo file
/// is one of those names: the forecast is its own UndoSave.
class ForecastAccess final : public FileAccess, public UndoSave {
 public:
  explicit ForecastAccess(const std::string& folder) : disk_(folder, 0, false) {}

  bool file_exists(const std::string& name) override;
  int rename_no_replace(const std::string& from, const std::string& to) override;
  std::optional<fs::FileId> file_id(const std::string& name) override;
  int rename_spelling(const std::string& from, const std::string& to,
                      std::string& stranded) override;
  MountKind mount_kind() override { return disk_.mount_kind(); }
  void open_folder() override { disk_.open_folder(); }
  std::unique_ptr<UndoJournal> start_undo(const std::string& path,
                                          std::string folder_line) override;
  std::optional<fs::FileId> undo_file(const std::string& path) override;
  bool beyond_forecast(const std::string& source, const std::string& new_name) override;

 private:
  // What a place holds now: the entry an earlier pair moved there, nothing where one moved
  // away, else what the disk holds.
  std::optional<fs::Entry> entry_at(const fs::PathLook& place) const;
  // As file_exists and file_id, for a place found in `folder`.
  bool file_at(const fs::Folder& folder, const std::string& name);
  std::optional<fs::FileId> id_at(const fs::Folder& folder, const std::string& name) const;
  // A rename as the system would answer it; `onto_itself` where `to` is another spelling of
  // `from` in a folder that ignores case, which the way through a free name renames.
  int forecast_rename(const std::string& from, const std::string& to, bool onto_itself);
  // Where the folder of `place` ignores letter case, its names are remembered folded.
  std::string key(const fs::PathLook& place) const;
  // Learns whether the folder of an entry found at `path` ignores letter case: the entry's name
  // with its case changed is looked up and, where something is found, compared with it.
  void learn_case(const fs::Folder& folder, const std::string& path, const fs::PathLook& place);
  bool ignores_case(const fs::PathLook& place) const;

  FolderAccess disk_;
  const fs::Folder paths_{std::string()};  // the undo file's path, as it stands
  std::unordered_map<std::string, std::optional<fs::Entry>> moved_;
  // Last names of pairs whose outcome is unknown: any entry of that name may have moved.
  std::unordered_set<std::string> uncertain_names_;
  // A link moved by an earlier pair changes where paths through it lead.
  bool link_moved_ = false;
  unsigned long long made_files_ = 0;
  // Per folder ("device:inode"), whether it ignores letter case, once learned.
  std::unordered_map<std::string, bool> ignores_case_;
};

}  // namespace brismont
