// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/fs.hpp"

namespace brismont {

/// True when name matches one file-name pattern: '*' any run, '?' one character, letters
/// ignoring case, "*.*" every name; an empty pattern matches nothing.
/// As on Windows, a pattern ending in ".*" also matches the names its part before ".*" matches,
/// so "name.*" matches "name" and "*.*" names without a dot.
bool matches_pattern(std::string_view pattern, std::string_view name);

/// The patterns of a mask, split at any of `separators`; empty ones left out. The chooser's mask
/// is typed and split at ";" alone, since a space may belong to a name ("IMG 0*.jpg"); a file
/// dialog's filter is the program's own and takes ";" or a space between its patterns, the
/// forms of the filters of Windows' dialogs and of Qt's.
std::vector<std::string_view> split_mask(std::string_view mask, std::string_view separators);

/// True for a hidden entry, whose name starts with "." ("." and ".." among them): the chooser
/// never lists one, a file dialog only when asked.
bool is_hidden(std::string_view name);

/// Sorts names ignoring case, then in byte order among names equal ignoring case, so that a
/// list is independent of the folder's own order (every re-read gives the same list).
void sort_names(std::vector<std::string>& names);

/// The chooser's file entries of a folder: every name once per pattern of the ';'-separated mask
/// that it matches; folders, hidden and system entries skipped; sorted ignoring case with
/// duplicates kept. Throws brismont::Error when the folder cannot be read.
/// A link counts as the entry it points to: a link to a file is listed, a link to a folder is
/// skipped, a broken link counts as a system entry and is skipped. Names equal ignoring case keep
/// a fixed order among themselves (byte order), so every re-read gives the same list.
std::vector<std::string> list_folder(const std::string& folder, std::string_view mask);

/// The subfolders directly in a folder, for the chooser's folder list: hidden ones (names
/// starting with ".") left out as hidden files are, a link to a folder counted as a folder;
/// sorted as list_folder sorts. Throws brismont::Error when the folder cannot be read.
std::vector<std::string> list_subfolders(const std::string& folder);

/// One row of the chooser's folder list.
struct FolderRow {
  std::string name;   ///< what the row shows: the root's path for the root, else the folder's name
  std::string path;   ///< the folder's full path, ending with a separator
  std::size_t depth;  ///< 0 for the root, one more for each level below it
  bool level;         ///< a level of the chooser folder's path (the folder itself included)
};

/// The folder list of a full path: the levels of the path from its root down to the folder
/// itself, then the folder's subfolders (list_subfolders), one level deeper. Throws
/// brismont::Error when the folder cannot be read.
std::vector<FolderRow> folder_rows(const std::string& folder);

/// Where the chooser goes, nearest first, when it cannot read `folder`: the folder's parents up to
/// but not including the root, then `home` (when not empty), then the root. Each ends with a
/// separator and comes once; the folder itself is not among them. An empty folder gives home and
/// the root.
std::vector<std::string> fallback_folders(const std::string& folder, const std::string& home);

/// The roots the chooser's drive box offers: the mount points of `table`, each ending with a
/// separator and listed once, sorted ("/" first), leaving out pseudo file systems (proc, sysfs,
/// cgroup, devpts, ...) and whatever is mounted inside one.
std::vector<std::string> mounted_roots(const std::vector<fs::MountEntry>& table);

/// The same for the system's mount table, leaving out mount points that are no folders; "/" alone
/// when the table cannot be read.
std::vector<std::string> mounted_roots();

/// The root among `roots` that holds the folder: the longest one it lies in; empty when none.
std::string root_of(const std::string& folder, const std::vector<std::string>& roots);

}  // namespace brismont
