// SPDX-License-Identifier: MIT
#include "core/folder_listing.hpp"

#include <algorithm>
#include <cerrno>
#include <memory>

#include "core/case_fold.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace brismont {

namespace {

// Greedy matching that returns to the last '*' on a mismatch: each '*' only ever moves forward,
// so the cost is at most pattern length times name length, never exponential.
bool wildcard_match(std::string_view pattern, std::string_view name) {
  constexpr std::size_t none = std::string_view::npos;
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star_p = none;  // pattern position just after the last '*'
  std::size_t star_n = 0;     // name position that '*' has swallowed up to
  while (n < name.size()) {
    if (p < pattern.size()) {
      if (pattern[p] == '*') {
        star_p = ++p;
        star_n = n;
        continue;
      }
      if (pattern[p] == '?') {
        ++p;
        next_character(name, n);
        continue;
      }
      std::size_t p2 = p;
      std::size_t n2 = n;
      if (fold_case(next_character(pattern, p2)) == fold_case(next_character(name, n2))) {
        p = p2;
        n = n2;
        continue;
      }
    }
    if (star_p == none) return false;
    next_character(name, star_n);
    p = star_p;
    n = star_n;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::vector<std::string_view> split_mask(std::string_view mask) {
  std::vector<std::string_view> patterns;
  for (;;) {
    const std::size_t semicolon = mask.find(';');
    patterns.push_back(mask.substr(0, semicolon));
    if (semicolon == std::string_view::npos) return patterns;
    mask.remove_prefix(semicolon + 1);
  }
}

std::size_t matching_patterns(const std::vector<std::string_view>& patterns, std::string_view name) {
  std::size_t count = 0;
  for (const std::string_view pattern : patterns)
    if (matches_pattern(pattern, name)) ++count;
  return count;
}

[[noreturn]] void cannot_read(const std::string& folder, const std::string& reason) {
  throw Error("Cannot read folder " + folder + ": " + reason);
}

#ifdef _WIN32
// Built only on Windows, which these machines are not: see README.
template <typename Visit>
void read_folder(const std::string& folder, Visit&& visit) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(fs::to_wide(fs::with_separator(folder) + "*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) cannot_read(folder, "error " + std::to_string(GetLastError()));
  do {
    constexpr DWORD skipped = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    if (data.dwFileAttributes & skipped) continue;
    const std::string name = fs::from_wide(data.cFileName);
    if (name.empty() || name[0] == '.') continue;
    visit(name, [] { return true; });
  } while (FindNextFileW(find, &data));
  const DWORD last = GetLastError();
  FindClose(find);
  if (last != ERROR_NO_MORE_FILES) cannot_read(folder, "error " + std::to_string(last));
}
#else
struct CloseDir {
  void operator()(DIR* dir) const { closedir(dir); }
};

// `visit(name, is_file)` gets every name not hidden; is_file() says whether the entry is a regular
// file or a link to one. It is asked only for names some pattern matches, so a stat is paid only
// for those whose directory entry does not already tell the type.
template <typename Visit>
void read_folder(const std::string& folder, Visit&& visit) {
  const std::unique_ptr<DIR, CloseDir> dir(opendir(folder.c_str()));
  if (!dir) cannot_read(folder, fs::error_text(errno));
  const int handle = dirfd(dir.get());
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(dir.get());
    if (!entry) break;
    const char* name = entry->d_name;
    if (name[0] == '.' || name[0] == '\0') continue;
    visit(std::string_view(name), [&] {
#ifdef DT_UNKNOWN
      if (entry->d_type == DT_REG) return true;
      if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) return false;
#endif
      // Follows links: a link to a file is a file; a broken link fails here and is skipped.
      struct stat st;
      return fstatat(handle, name, &st, 0) == 0 && S_ISREG(st.st_mode);
    });
  }
  if (errno != 0) cannot_read(folder, fs::error_text(errno));
}
#endif

}  // namespace

bool matches_pattern(std::string_view pattern, std::string_view name) {
  if (pattern.empty()) return false;
  if (wildcard_match(pattern, name)) return true;
  // Windows lets a final ".*" also stand for "no extension at all".
  if (pattern.size() > 2 && pattern.ends_with(".*"))
    return wildcard_match(pattern.substr(0, pattern.size() - 2), name);
  return false;
}

std::vector<std::string> list_folder(const std::string& folder, std::string_view mask) {
  const std::vector<std::string_view> patterns = split_mask(mask);
  std::vector<std::string> names;
  read_folder(folder, [&](std::string_view name, auto&& is_file) {
    const std::size_t count = matching_patterns(patterns, name);
    if (count == 0 || !is_file()) return;
    for (std::size_t i = 0; i < count; ++i) names.emplace_back(name);
  });
  // Byte order among names equal ignoring case keeps the list independent of the folder's order.
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const int order = compare_ignoring_case(a, b);
    return order != 0 ? order < 0 : a < b;
  });
  return names;
}

}  // namespace brismont
