// SPDX-License-Identifier: MIT
#include "core/typed_path.hpp"

#include <filesystem>
#include <system_error>
#include <vector>

#include "core/fs.hpp"

namespace brismont {

namespace {

// With an error_code the query does not throw: a path that cannot be examined counts as no folder.
bool is_folder(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

bool exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

}  // namespace

// Works on the text alone, without looking at the disk, so ".." after a link drops the link's name
// instead of going to its target's parent. The result starts with "/" whatever the input.
std::string clean_path(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !fs::is_separator(path[end])) ++end;
    const std::string part = path.substr(start, end - start);
    if (part == "..") {
      // At the root there is nothing to drop, so "/../a" becomes "/a".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string cleaned = "/";
  for (std::size_t i = 0; i < parts.size(); ++i) cleaned += (i ? "/" : "") + parts[i];
  // Splitting lost the ending, so the original text tells whether a folder was meant: "/a/b/.."
  // gives "/a/", but "/a/b" stays without a separator.
  const bool folder = path.empty() || fs::is_separator(path.back()) || path.ends_with("/.") ||
                      path.ends_with("/..") || path == "." || path == "..";
  return folder ? fs::with_separator(cleaned) : cleaned;
}

// Needs the separator at the end of the folder: "/a/b/" becomes "/a/b/.." and then "/a/", whereas
// "/a/b" would turn into the name "b..".
std::string parent_folder(const std::string& folder) { return clean_path(folder + ".."); }

TypedChoice typed_choice(const std::string& folder, const std::string& typed, bool save,
                         const std::string& default_suffix, const std::string& home) {
  if (typed.empty()) return {};
  std::string path = typed;
  // The min below keeps substr in range for a lone "~". Text such as "~x" is not expanded and
  // counts as a name in the folder.
  if (path == "~" || path.starts_with("~/"))
    path = fs::with_separator(home) + path.substr(std::min<std::size_t>(2, path.size()));
  else if (!fs::is_separator(path.front()))
    path = folder + path;
  path = clean_path(path);
  if (is_folder(path)) return {TypedChoice::Kind::enter_folder, fs::with_separator(path)};
  if (!save) {
    // A pipe or a device is chosen too: the loader refuses it with the load error, which says
    // what is wrong, where "not found" would not.
    if (exists(path)) return {TypedChoice::Kind::choose, path};
    return {TypedChoice::Kind::not_found, path};
  }
  if (fs::name_part(path).empty()) return {};
  if (fs::extension(path).empty() && !default_suffix.empty()) {
    path += "." + default_suffix;
    // The suffix makes a different path, so the folder test is repeated: "notes" may be free while
    // "notes.txt" is a folder.
    if (is_folder(path)) return {TypedChoice::Kind::enter_folder, fs::with_separator(path)};
  }
  return {TypedChoice::Kind::choose, path};
}

}  // namespace brismont
