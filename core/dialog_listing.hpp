// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/fs.hpp"

namespace brismont {

/// A folder read for a file dialog a batch of entries at a time, so that a window can show itself
/// and stay responsive while a folder of a million entries is read: it keeps the subfolders and
/// the files that a mask lets through and nothing of any other name. A name costs a look at the
/// disk only where the folder does not tell what it is (a link, or a file system without types).
class DialogListing {
 public:
  /// Opens the folder for reading with a mask of patterns separated by ";" or spaces (as
  /// matches_pattern reads each: "*.ubk", "*.*"). Hidden entries (names starting with ".") are
  /// left out unless `hidden`; a link counts as what it points to. Throws brismont::Error
  /// "Cannot read folder <folder>: <reason>".
  DialogListing(const std::string& folder, std::string_view mask, bool hidden = false);

  /// Reads up to `count` more entries; false once the folder has been read to its end, when both
  /// lists are sorted ignoring case. Throws brismont::Error as the constructor; what was read
  /// before stays.
  bool read_more(std::size_t count);

  /// True once the folder has been read to its end.
  bool done() const { return done_; }
  /// The subfolders found so far (sorted once done).
  std::vector<std::string>& folders() { return folders_; }
  /// The files the mask lets through found so far (sorted once done).
  std::vector<std::string>& files() { return files_; }

 private:
  bool matches(std::string_view name) const;

  fs::FolderEntries entries_;
  std::string mask_;
  std::vector<std::string_view> patterns_;  // into mask_
  std::vector<std::string> folders_;
  std::vector<std::string> files_;
  bool hidden_ = false;
  bool done_ = false;
};

/// Makes a new folder in `folder` (absolute, ending with a separator) named `name`, or, where
/// that is taken, "`name` 2", "`name` 3"...; returns the name it got. Throws brismont::Error
/// "Cannot create folder <path>: <reason>" when the system refuses it for another reason.
std::string make_new_folder(const std::string& folder, const std::string& name);

/// Renames the entry `from` of `folder` (absolute, ending with a separator) to `to`, never
/// replacing an entry of that name, also one made meanwhile. A name that is empty, "." or ".."
/// or holds a separator names no entry of the folder and is refused. Throws brismont::Error
/// "Cannot rename <path> to <path>: <reason>".
void rename_in_folder(const std::string& folder, const std::string& from, const std::string& to);

}  // namespace brismont
