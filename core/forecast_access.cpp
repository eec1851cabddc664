// SPDX-License-Identifier: MIT
#include "core/forecast_access.hpp"

#include <cerrno>

#include "core/error.hpp"
#include "core/undo_journal.hpp"

namespace brismont {

namespace {
// ".", ".." and the root's empty name are the folders themselves, never an entry of theirs.
bool dot_name(const fs::Place& p) { return p.name.empty() || p.name == "." || p.name == ".."; }

// A trailing separator asks for a folder, which the run never takes for a file.
bool names_a_folder(const fs::Place& p) { return p.trailing_separator || dot_name(p); }
}  // namespace

std::string ForecastAccess::key(const fs::Place& place) {
  return std::to_string(place.folder.device) + ':' + std::to_string(place.folder.inode) + '/' + place.name;
}

std::optional<fs::Entry> ForecastAccess::entry_at(const fs::Place& place) const {
  const auto moved = moved_.find(key(place));
  return moved != moved_.end() ? moved->second : place.entry;
}

bool ForecastAccess::file_exists(const std::string& path) {
  const fs::Place p = place(path);
  if (p.reach_error || p.name_error || names_a_folder(p)) return false;
  const std::optional<fs::Entry> entry = entry_at(p);
  return entry && !entry->folder;
}

std::optional<fs::FileId> ForecastAccess::file_id(const std::string& path) {
  const fs::Place p = place(path);
  if (p.reach_error || p.name_error) return std::nullopt;
  if (names_a_folder(p)) return disk_.file_id(path);
  const std::optional<fs::Entry> entry = entry_at(p);
  if (!entry) return std::nullopt;
  return entry->id;
}

int ForecastAccess::rename_no_replace(const std::string& from, const std::string& to) {
  // The checks in the order the system makes them, so that the error is the one it would give.
  const fs::Place a = place(from);
  if (a.reach_error) return a.reach_error;
  const fs::Place b = place(to);
  if (b.reach_error) return b.reach_error;
  if (a.mount != b.mount) return EXDEV;
  if (dot_name(a)) return EBUSY;
  if (dot_name(b)) return EEXIST;
  if (a.write_error == EROFS) return EROFS;
  if (a.name_error) return a.name_error;
  const std::optional<fs::Entry> moving = entry_at(a);
  if (!moving) return ENOENT;
  if (b.name_error) return b.name_error;
  if (entry_at(b)) return EEXIST;
  if (!moving->folder && (a.trailing_separator || b.trailing_separator)) return ENOTDIR;
  if (a.write_error) return a.write_error;
  if (b.write_error) return b.write_error;
  moved_[key(a)] = std::nullopt;
  moved_[key(b)] = moving;
  if (moving->link) link_moved_ = true;
  return 0;
}

std::unique_ptr<UndoJournal> ForecastAccess::start_undo(const std::string& path, std::string) {
  if (const int error = disk_.folder().create_error(path)) throw cannot_create_file(path, error);
  // The file is made under the text before a NUL, as the system takes it.
  const fs::Place p = place(std::string(path.c_str()));
  if (!entry_at(p)) moved_[key(p)] = fs::Entry{fs::FileId{~0ull, ++made_files_}};
  return nullptr;
}

bool ForecastAccess::beyond_forecast(const std::string& source_path, const std::string& new_path) {
  const fs::Place a = place(source_path);
  const fs::Place b = place(new_path);
  const auto through_folder = [&](const std::string& path) {
    return !path.empty() && disk_.folder().direct_name(path).empty();
  };
  const bool unknown = a.reach_error == ENOSYS || b.reach_error == ENOSYS ||
                       (link_moved_ && (through_folder(source_path) || through_folder(new_path))) ||
                       uncertain_names_.contains(a.name) || (!new_path.empty() && uncertain_names_.contains(b.name));
  if (unknown) {
    uncertain_names_.insert(a.name);
    if (!new_path.empty()) uncertain_names_.insert(b.name);
  }
  return unknown;
}

}  // namespace brismont
