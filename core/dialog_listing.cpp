// SPDX-License-Identifier: MIT
#include "core/dialog_listing.hpp"

#include <algorithm>

#include "core/folder_listing.hpp"

namespace brismont {

DialogListing::DialogListing(const std::string& folder, std::string_view mask, bool hidden)
    : entries_(folder), mask_(mask), patterns_(split_mask(mask_, "; ")), hidden_(hidden) {}

bool DialogListing::matches(std::string_view name) const {
  return std::any_of(patterns_.begin(), patterns_.end(),
                     [&](std::string_view pattern) { return matches_pattern(pattern, name); });
}

bool DialogListing::read_more(std::size_t count) {
  for (std::size_t i = 0; i < count && !done_; ++i) {
    if (!entries_.next()) {
      done_ = true;
      sort_names(folders_);
      sort_names(files_);
      break;
    }
    const std::string_view name = entries_.name();
    if (name == "." || name == ".." || (!hidden_ && is_hidden(name))) continue;
    // kind() answers from the folder's own record for plain files and folders; only links and
    // untyped entries are looked up.
    const fs::EntryKind kind = entries_.kind();
    if (kind == fs::EntryKind::folder)
      folders_.emplace_back(name);
    else if (kind == fs::EntryKind::file && matches(name))
      files_.emplace_back(name);
  }
  return !done_;
}

}  // namespace brismont
