// SPDX-License-Identifier: MIT
#include "core/typed_path.hpp"

#include <cerrno>

#include "core/fs.hpp"

namespace brismont {

namespace {

// What the system answers when a path names nothing there, as opposed to a place it may not
// look at.
bool names_nothing(int error_number) { return error_number == ENOENT || error_number == ENOTDIR; }

bool is_folder(const std::string& path) { return fs::folder_error(path) == 0; }

// The path a text typed in a dialog showing `folder` stands for, "." and ".." resolved on it.
std::string resolved(const std::string& folder, const std::string& typed, const std::string& home) {
  std::string path = typed;
  if (path == "~" || path.starts_with("~/"))
    path = fs::with_separator(home) + path.substr(std::min<std::size_t>(2, path.size()));
  else if (!fs::is_separator(path.front()))
    path = folder + path;
  return fs::clean_path(path);
}

}  // namespace

std::string completion_folder(const std::string& folder, const std::string& typed,
                              const std::string& home) {
  const std::string_view typed_folder = fs::folder_part(typed);
  if (typed_folder.empty()) return {};
  return fs::with_separator(resolved(folder, std::string(typed_folder), home));
}

std::string parent_folder(const std::string& folder) { return fs::clean_path(folder + ".."); }

TypedChoice typed_choice(const std::string& folder, const std::string& typed, bool save,
                         const std::string& default_suffix, const std::string& home) {
  if (typed.empty()) return {};
  std::string path = resolved(folder, typed, home);
  if (const int error = fs::folder_error(path); error == 0) {
    return {TypedChoice::Kind::enter_folder, fs::with_separator(path)};
  } else if (fs::name_part(path).empty()) {
    // A folder was typed ("Photos/"): it is entered or it is not there.
    if (names_nothing(error)) return {TypedChoice::Kind::folder_not_found, path};
    return {TypedChoice::Kind::unreachable, path, error};
  }
  if (!save) {
    // A pipe or a device is chosen too: the loader refuses it with the load error, which says
    // what is wrong, where "not found" would not.
    const fs::IdOrError found = fs::followed_id(path);
    if (found.id) return {TypedChoice::Kind::choose, path};
    if (names_nothing(found.error_number)) return {TypedChoice::Kind::not_found, path};
    return {TypedChoice::Kind::unreachable, path, found.error_number};
  }
  if (fs::extension(path).empty() && !default_suffix.empty()) {
    path += "." + default_suffix;
    if (is_folder(path)) return {TypedChoice::Kind::enter_folder, fs::with_separator(path)};
  }
  // The file is made where the system can reach, in a folder that is there: else it would only
  // fail once the run has begun.
  if (const fs::IdOrError found = fs::followed_id(path);
      !found.id && !names_nothing(found.error_number))
    return {TypedChoice::Kind::unreachable, path, found.error_number};
  const std::string into(fs::folder_part(path));
  if (const int error = fs::folder_error(into); error != 0) {
    if (names_nothing(error)) return {TypedChoice::Kind::folder_not_found, into};
    return {TypedChoice::Kind::unreachable, into, error};
  }
  return {TypedChoice::Kind::choose, path};
}

}  // namespace brismont
