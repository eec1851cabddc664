// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brismont {

/// Why files handed to the program (on its command line, or dropped on its window) fill nothing.
enum class GivenRefusal {
  none,
  several_folders,  ///< the files lie in more than one folder; `named` holds the folders
  missing,          ///< one names nothing on the disk; `named` holds it as given
  unreachable,      ///< one cannot be looked at (a folder on its path may not be searched)
  not_regular,      ///< one is no regular file: a folder among files, a pipe, a device
  not_local,        ///< a URI that names no local file; `named` holds it as given
};

/// The files handed to the program, sorted into their one folder and the names in it.
struct GivenFiles {
  GivenRefusal refusal = GivenRefusal::none;
  std::vector<std::string> named;  ///< what a refusal names (a file URI by its decoded path)
  int error_number = 0;            ///< the system's reason of `unreachable`
  std::string folder;              ///< their folder, ending with a separator
  std::vector<std::string> names;  ///< the names in the order first given, each entry once
                                   ///< (links by their own name)
  bool folder_alone = false;       ///< one folder was given alone: `folder` is that folder
};

/// Sorts paths (absolute, or relative to the working directory) and file URIs: a file, or a link
/// to one, gives its name; all of them must lie in one folder, and an entry given twice (by
/// another spelling of its path or its folder) gives its name once. A single folder given alone
/// is taken as the folder to choose files in. The first argument that is no file refuses all.
GivenFiles sort_given_files(const std::vector<std::string>& arguments);

/// True when an argument is written as a URI: a scheme and "://" ("file:///a", "sftp://host/a"),
/// or "file:" followed by a path. Anything else is a path, also "a:b".
bool is_uri(std::string_view argument);

/// The path of a file URI on this machine (no host, "localhost" or this machine's host name), its
/// percent escapes decoded to bytes; nothing for any other URI.
std::optional<std::string> local_path(std::string_view uri);

/// The URIs of a text/uri-list, one a line; comment lines ("#") and empty lines are left out.
std::vector<std::string> uri_list(std::string_view text);

}  // namespace brismont
