// SPDX-License-Identifier: MIT
#include "core/folder_access.hpp"

#include <iterator>
#include <vector>

#include "core/case_fold.hpp"

namespace brismont {

bool FolderAccess::IgnoringCase::operator()(std::string_view a, std::string_view b) const {
  return less_ignoring_case(a, b);
}

void FolderAccess::take_hold() {
  held_.emplace(path_);
  // One read of the folder costs less than a look per source when the list covers a good part
  // of it; a folder much larger than the list is not read.
  std::vector<std::string> folders;
  if (pairs_ >= 256 && held_->read_folder_names(folders, 4 * pairs_)) {
    listed_ = true;
    folders_.insert(std::make_move_iterator(folders.begin()), std::make_move_iterator(folders.end()));
  }
}

bool FolderAccess::known_no_folder(const std::string& path) {
  if (!listed_) return false;
  const std::string_view name = folder().direct_name(path);
  // Folders are compared ignoring case, so that on a file system that ignores it another
  // spelling of a folder's name is still looked at before anything is renamed.
  return !name.empty() && !folders_.contains(name);
}

}  // namespace brismont
