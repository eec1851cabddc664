// SPDX-License-Identifier: MIT
#include "core/dialog_listing.hpp"

#include <algorithm>
#include <cerrno>

#include "core/error.hpp"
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

std::string make_new_folder(const std::string& folder, const std::string& name) {
  // Tried one after another: the system, not a look beforehand, tells a name taken, also when
  // another program takes it meanwhile. A bound keeps a folder of every number from looping.
  for (int number = 1; number <= 10000; ++number) {
    const std::string tried = number == 1 ? name : name + " " + std::to_string(number);
    const int error = fs::make_folder(folder + tried);
    if (error == 0) return tried;
    if (error != EEXIST) throw Error("Cannot create folder " + folder + tried + ": " + error_text(error), error);
  }
  throw Error("Cannot create folder " + folder + name + ": " + error_text(EEXIST), EEXIST);
}

void rename_in_folder(const std::string& folder, const std::string& from, const std::string& to) {
  // "Rome/x" would move the entry into another folder, which a rename in a dialog's list never
  // means.
  const bool names_an_entry = !to.empty() && to != "." && to != ".." &&
                              std::none_of(to.begin(), to.end(), fs::is_separator);
  const int error = names_an_entry ? fs::rename_no_replace(folder + from, folder + to) : EINVAL;
  if (error != 0)
    throw Error("Cannot rename " + folder + from + " to " + folder + to + ": " + error_text(error),
                error);
}

}  // namespace brismont
