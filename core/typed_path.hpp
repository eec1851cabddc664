// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace brismont {

/// What a file dialog does with the text entered in its file name field.
struct TypedChoice {
  enum class Kind {
    none,          ///< nothing to do: nothing typed, or no name to choose
    enter_folder,  ///< the text names a folder: the dialog goes there
    choose,        ///< the dialog closes with the path chosen
    not_found,     ///< the open dialog: no file there; it says so and stays
    folder_not_found,  ///< the text names a folder that does not exist, or (save) a file in one
    unreachable,   ///< the system cannot look there (a folder on the way may not be entered)
  };
  Kind kind = Kind::none;
  std::string path;  ///< the folder to enter (ending with a separator) or the file chosen
  int error_number = 0;  ///< unreachable: why, as the system said
};

/// The choice of a file dialog showing `folder` (absolute, ending with a separator) when `typed`
/// is entered. An absolute path stands as it is, a relative one lies in the folder, and "~" at
/// its start stands for `home`; "." and ".." are resolved on the text. A text that names a folder
/// (links followed) is entered. Otherwise the save dialog chooses the path, with "." and
/// `default_suffix` added when its name has no extension (entering it instead when that names a
/// folder); the open dialog chooses it when it exists, links followed. A text that ends with a
/// separator names a folder; where it does not exist, or where the save dialog's file would lie
/// in a folder that does not exist, the folder is not found. Where the system cannot look at the
/// path (no permission to enter a folder on the way, a loop of links), it is unreachable.
TypedChoice typed_choice(const std::string& folder, const std::string& typed, bool save,
                         const std::string& default_suffix, const std::string& home);

/// Where a file dialog showing `folder` looks for the names that complete `typed`: the folder
/// that the text up to its last separator leads to (absolute, ending with a separator), read as
/// typed_choice reads a path; empty where the text holds no separator, and the names of the
/// folder shown complete it.
std::string completion_folder(const std::string& folder, const std::string& typed,
                              const std::string& home);

/// The folder above a folder (both absolute, ending with a separator); the root stays itself.
std::string parent_folder(const std::string& folder);

}  // namespace brismont
