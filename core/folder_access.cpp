// SPDX-License-Identifier: MIT
#include "core/folder_access.hpp"

#include <vector>

#include "core/case_fold.hpp"

namespace brismont {

namespace {

std::u32string folded(std::string_view name) {
  std::u32string key;
  for (std::size_t pos = 0; pos < name.size();) key.push_back(fold_case(next_character(name, pos)));
  return key;
}

}  // namespace

FolderAccess::FolderAccess(const std::string& folder, std::size_t pairs) : folder_(folder) {
  // One read of the folder costs less than a look per source when the list covers a good part
  // of it; a folder much larger than the list is not read.
  std::vector<std::string> folders;
  if (pairs >= 256 && folder_.read_folder_names(folders, 4 * pairs)) {
    listed_ = true;
    for (const std::string& name : folders) folders_.insert(folded(name));
  }
}

bool FolderAccess::known_no_folder(const std::string& path) {
  if (!listed_) return false;
  const std::string_view name = folder_.direct_name(path);
  // Folders are compared ignoring case, so that on a file system that ignores it another
  // spelling of a folder's name is still looked at before anything is renamed.
  return !name.empty() && (folders_.empty() || !folders_.contains(folded(name)));
}

}  // namespace brismont
