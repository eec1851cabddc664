// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brismont {

/// True when name matches one file-name pattern: '*' any run, '?' one character, letters
/// ignoring case, "*.*" every name; an empty pattern matches nothing.
/// As on Windows, a pattern ending in ".*" also matches the names its part before ".*" matches,
/// so "name.*" matches "name" and "*.*" names without a dot.
bool matches_pattern(std::string_view pattern, std::string_view name);

/// The chooser's file entries of a folder: every name once per pattern of the ';'-separated mask
/// that it matches; folders, hidden and system entries skipped; sorted ignoring case with
/// duplicates kept. Throws brismont::Error when the folder cannot be read.
/// A link counts as the entry it points to: a link to a file is listed, a link to a folder is
/// skipped, a broken link counts as a system entry and is skipped. Names equal ignoring case keep
/// a fixed order among themselves (byte order), so every re-read gives the same list.
std::vector<std::string> list_folder(const std::string& folder, std::string_view mask);

}  // namespace brismont
