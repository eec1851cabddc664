// SPDX-License-Identifier: MIT
#include "core/file_access.hpp"

#include <cerrno>
#include <iterator>
#include <random>
#include <vector>

#include "core/case_fold.hpp"
#include "core/error.hpp"
#include "core/name_rules.hpp"
#include "core/undo_journal.hpp"

namespace brismont {

std::unique_ptr<UndoJournal> UndoSave::start_undo(const std::string& path,
                                                  std::string folder_line) {
  return std::make_unique<UndoJournal>(path, std::move(folder_line));
}

std::optional<fs::FileId> UndoSave::undo_file(const std::string& path) {
  if (!fs::file_exists(path)) return std::nullopt;
  return fs::file_id(path);
}

bool FolderAccess::IgnoringCase::operator()(std::string_view a, std::string_view b) const {
  return less_ignoring_case(a, b);
}

void FolderAccess::open_folder() {
  held_.emplace(path_);
  if (renames_ && pairs_ > 0) {
    if (const fs::RenameWayChoice way = held_->rename_way(); way.way == fs::RenameWay::none)
      throw with_reason("Nothing was renamed: on " + held_->mount_info().described() +
                            " a file can neither be linked under its new name nor moved onto a "
                            "file made for it, so a rename could replace another program's file",
                        way.error_number);
  }
  // One read of the folder costs less than a look per source when the list covers a good part
  // of it; a folder much larger than the list is not read.
  std::vector<std::string> folders;
  if (pairs_ >= 256 && held_->read_folder_names(folders, 4 * pairs_, seen_)) {
    listed_ = true;
    folders_.insert(std::make_move_iterator(folders.begin()),
                    std::make_move_iterator(folders.end()));
  }
}

MountKind FolderAccess::mount_kind() { return folder().mount_info().kind; }

namespace {
// A name of its own for the step between two spellings, in the folder of `to`: short and of
// characters every file system takes.
std::string free_name_beside(const std::string& to) {
  static std::mt19937_64 random{std::random_device{}()};
  static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string name(fs::folder_part(to));
  name.append(".brismont-");
  for (int k = 0; k < 8; ++k) name.push_back(digits[random() % 36]);
  return name;
}
}  // namespace

int FolderAccess::rename_spelling(const std::string& from, const std::string& to,
                                  std::string& stranded) {
  const std::optional<fs::FileId> own = folder().file_id(from);
  const std::optional<fs::FileId> taken = folder().file_id(to);
  if (!own || !taken) return EEXIST;
  // Some FUSE file systems give each spelling an identity of its own: there the folder's listing
  // tells whether `to` is another entry. Two spellings with one identity are one entry, or two
  // hard links of one file, which the second rename below finds taken.
  if (!(*own == *taken) && folder().lists(to)) return EEXIST;
  std::string free_name;
  int error = EEXIST;
  for (int attempt = 0; attempt < 16 && error == EEXIST; ++attempt)
    error = rename_no_replace(from, free_name = free_name_beside(to));
  if (error != 0) return error;
  error = rename_no_replace(free_name, to);
  if (error != 0 && rename_no_replace(free_name, from) != 0) stranded = free_name;
  return error;
}

bool FolderAccess::known_no_folder(const std::string& source) {
  if (!listed_) return false;
  const std::string name = folder().direct_name(source);
  // Folders are compared ignoring case, so that on a file system that ignores it another
  // spelling of a folder's name is still looked at before anything is renamed.
  return !name.empty() && !folders_.contains(name);
}

namespace {
// ".", ".." and the root's empty name are the folders themselves, never an entry of theirs.
bool dot_name(const fs::PathLook& p) { return p.name.empty() || p.name == "." || p.name == ".."; }

// A trailing separator asks for a folder, which the run never takes for a file.
bool names_a_folder(const fs::PathLook& p) { return p.trailing_separator || dot_name(p); }
}  // namespace

namespace {
std::string folder_key(const fs::PathLook& place) {
  return std::to_string(place.folder.device) + ':' + std::to_string(place.folder.inode);
}
}  // namespace

bool ForecastAccess::ignores_case(const fs::PathLook& place) const {
  const auto it = ignores_case_.find(folder_key(place));
  return it != ignores_case_.end() && it->second;
}

std::string ForecastAccess::key(const fs::PathLook& place) const {
  return folder_key(place) + '/' + (ignores_case(place) ? folded(place.name) : place.name);
}

void ForecastAccess::learn_case(const fs::Folder& folder, const std::string& path,
                                const fs::PathLook& place) {
  if (place.reach_error || place.name_error || !place.entry || names_a_folder(place)) return;
  const std::string folder_id = folder_key(place);
  if (ignores_case_.contains(folder_id)) return;
  const std::string changed = with_case_changed(place.name);
  if (changed.empty()) return;  // no letter to tell by: perhaps the next name has one
  const std::string other = std::string(fs::folder_part(path)) + changed;
  const fs::PathLook look = folder.look_at(other);
  if (look.reach_error || folder_key(look) != folder_id) return;
  // Some FUSE file systems give each spelling an identity of its own; the listing tells there.
  const bool ignores =
      look.entry && (look.entry->id == place.entry->id || !folder.lists(other));
  ignores_case_[folder_id] = ignores;
  if (!ignores) return;
  // Names of this folder remembered before are remembered folded from now on.
  const std::string prefix = folder_id + '/';
  std::vector<std::pair<std::string, std::optional<fs::Entry>>> refolded;
  for (auto it = moved_.begin(); it != moved_.end();) {
    if (it->first.starts_with(prefix)) {
      refolded.emplace_back(prefix + folded(it->first.substr(prefix.size())), it->second);
      it = moved_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& [k, entry] : refolded) moved_[k] = entry;
}

std::optional<fs::Entry> ForecastAccess::entry_at(const fs::PathLook& place) const {
  const auto moved = moved_.find(key(place));
  return moved != moved_.end() ? moved->second : place.entry;
}

bool ForecastAccess::file_at(const fs::Folder& folder, const std::string& name) {
  const fs::PathLook p = folder.look_at(name);
  learn_case(folder, name, p);
  if (p.reach_error || p.name_error || names_a_folder(p)) return false;
  const std::optional<fs::Entry> entry = entry_at(p);
  return entry && !entry->folder;
}

std::optional<fs::FileId> ForecastAccess::id_at(const fs::Folder& folder,
                                                const std::string& name) const {
  const fs::PathLook p = folder.look_at(name);
  if (p.reach_error || p.name_error) return std::nullopt;
  if (names_a_folder(p)) return folder.file_id(name);
  const std::optional<fs::Entry> entry = entry_at(p);
  if (!entry) return std::nullopt;
  return entry->id;
}

bool ForecastAccess::file_exists(const std::string& name) { return file_at(disk_.folder(), name); }

std::optional<fs::FileId> ForecastAccess::file_id(const std::string& name) {
  return id_at(disk_.folder(), name);
}

std::optional<fs::FileId> ForecastAccess::undo_file(const std::string& path) {
  if (!file_at(paths_, path)) return std::nullopt;
  return id_at(paths_, path);
}

int ForecastAccess::rename_no_replace(const std::string& from, const std::string& to) {
  return forecast_rename(from, to, false);
}

int ForecastAccess::rename_spelling(const std::string& from, const std::string& to,
                                    std::string&) {
  const fs::Folder& folder = disk_.folder();
  const fs::PathLook a = folder.look_at(from);
  const fs::PathLook b = folder.look_at(to);
  if (!ignores_case(a) || folder_key(a) != folder_key(b) || key(a) != key(b)) return EEXIST;
  return forecast_rename(from, to, true);
}

int ForecastAccess::forecast_rename(const std::string& from, const std::string& to,
                                    bool onto_itself) {
  // The checks in the order the system makes them, so that the error is the one it would give.
  const fs::Folder& folder = disk_.folder();
  const fs::PathLook a = folder.look_at(from);
  if (a.reach_error) return a.reach_error;
  learn_case(folder, from, a);
  const fs::PathLook b = folder.look_at(to);
  if (b.reach_error) return b.reach_error;
  if (a.mount != b.mount) return EXDEV;
  if (dot_name(a)) return EBUSY;
  if (dot_name(b)) return EEXIST;
  if (a.write_error == EROFS) return EROFS;
  if (a.name_error) return a.name_error;
  const std::optional<fs::Entry> moving = entry_at(a);
  if (!moving) return ENOENT;
  if (b.name_error) return b.name_error;
  if (!onto_itself && entry_at(b)) {
    // What a kill between the two steps of a fallback left at the source is removed, and the
    // file at the new name stays: as the run finds it on the disk, before anything moved there.
    if (moved_.contains(key(a)) || moved_.contains(key(b)) || !folder.fallback_leftover(from, to))
      return EEXIST;
    if (a.write_error) return a.write_error;
    moved_[key(a)] = std::nullopt;
    return 0;
  }
  if (!moving->folder && (a.trailing_separator || b.trailing_separator)) return ENOTDIR;
  if (a.write_error) return a.write_error;
  // What keeps an entry in its folder: an append-only folder, a sticky one that yields the entry
  // only to its owner or the folder's, and an immutable or append-only entry, whoever asks.
  if (a.folder_append_only || moving->immutable || moving->append_only ||
      (a.folder_sticky && !fs::may_take_from_sticky(a.folder_owner, moving->owner)))
    return EPERM;
  if (b.write_error) return b.write_error;
  if (moving->mount_point) return EBUSY;
  moved_[key(a)] = std::nullopt;
  moved_[key(b)] = moving;
  if (moving->link) link_moved_ = true;
  return 0;
}

std::unique_ptr<UndoJournal> ForecastAccess::start_undo(const std::string& path, std::string) {
  if (const int error = paths_.create_error(path)) throw cannot_create_file(path, error);
  // The file is made under the text before a NUL, as the system takes it.
  const fs::PathLook p = paths_.look_at(std::string(path.c_str()));
  if (!entry_at(p)) moved_[key(p)] = fs::Entry{fs::FileId{~0ull, ++made_files_}};
  return nullptr;
}

bool ForecastAccess::beyond_forecast(const std::string& source, const std::string& new_name) {
  const fs::Folder& folder = disk_.folder();
  const fs::PathLook a = folder.look_at(source);
  // An empty new name is no path: the pair has no new name. A name the mount refuses is not
  // looked up either: the run never tries it, and smbnetfs answers every call with an error
  // for a while after a look-up of a name with ":".
  const bool refused =
      !new_name.empty() && forbidden_name(mount_kind(), fs::name_part(new_name));
  const fs::PathLook b = new_name.empty() || refused ? fs::PathLook{} : folder.look_at(new_name);
  const auto through_folder = [&](const std::string& name) {
    return folder.direct_name(name).empty();
  };
  const bool has_new = !new_name.empty();
  // Where only trying tells whether the mount can rename without replacing, the run may refuse.
  const bool unknown =
      !folder.foreseen_rename_way() || a.reach_error == ENOSYS || b.reach_error == ENOSYS ||
      // A name the mount is known to refuse is refused in the run as well: no unknown there.
      (has_new && may_forbid_name(mount_kind(), fs::name_part(new_name))) ||
      (link_moved_ && (through_folder(source) || (has_new && through_folder(new_name)))) ||
      uncertain_names_.contains(a.name) || (has_new && uncertain_names_.contains(b.name));
  if (unknown) {
    uncertain_names_.insert(a.name);
    if (has_new) uncertain_names_.insert(b.name);
  }
  return unknown;
}

}  // namespace brismont
