// SPDX-License-Identifier: MIT
#include "core/folder_listing.hpp"

#include <algorithm>

#include "core/case_fold.hpp"
#include "core/fs.hpp"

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

std::size_t matching_patterns(const std::vector<std::string_view>& patterns,
                              std::string_view name) {
  std::size_t count = 0;
  for (const std::string_view pattern : patterns)
    if (matches_pattern(pattern, name)) ++count;
  return count;
}

// `visit(entries)` is called at every entry whose name is not hidden.
template <typename Visit>
void read_folder(const std::string& folder, Visit&& visit) {
  fs::FolderEntries entries(folder);
  while (entries.next())
    if (!is_hidden(entries.name())) visit(entries);
}

}  // namespace

std::vector<std::string_view> split_mask(std::string_view mask, std::string_view separators) {
  std::vector<std::string_view> patterns;
  while (!mask.empty()) {
    const std::size_t end = std::min(mask.find_first_of(separators), mask.size());
    if (end > 0) patterns.push_back(mask.substr(0, end));
    mask.remove_prefix(std::min(end + 1, mask.size()));
  }
  return patterns;
}

bool is_hidden(std::string_view name) { return name.starts_with('.'); }

// Ignoring case, then byte order among names equal ignoring case: the list is then independent
// of the folder's own order.
void sort_names(std::vector<std::string>& names) {
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const int order = compare_ignoring_case(a, b);
    return order != 0 ? order < 0 : a < b;
  });
}

bool matches_pattern(std::string_view pattern, std::string_view name) {
  if (pattern.empty()) return false;
  if (wildcard_match(pattern, name)) return true;
  // Windows lets a final ".*" also stand for "no extension at all".
  if (pattern.size() > 2 && pattern.ends_with(".*"))
    return wildcard_match(pattern.substr(0, pattern.size() - 2), name);
  return false;
}

std::vector<std::string> list_folder(const std::string& folder, std::string_view mask) {
  const std::vector<std::string_view> patterns = split_mask(mask, ";");
  std::vector<std::string> names;
  read_folder(folder, [&](const fs::FolderEntries& entry) {
    const std::size_t count = matching_patterns(patterns, entry.name());
    if (count == 0 || entry.kind() != fs::EntryKind::file) return;
    for (std::size_t i = 0; i < count; ++i) names.emplace_back(entry.name());
  });
  sort_names(names);
  return names;
}

std::vector<std::string> list_subfolders(const std::string& folder) {
  std::vector<std::string> names;
  read_folder(folder, [&](const fs::FolderEntries& entry) {
    if (entry.kind() == fs::EntryKind::folder) names.emplace_back(entry.name());
  });
  sort_names(names);
  return names;
}

std::vector<FolderRow> folder_rows(const std::string& folder) {
  std::vector<std::string> subfolders = list_subfolders(folder);
  std::vector<FolderRow> rows;
  // The root is everything up to its first separator ("/"); each level
  // after it ends at the next separator.
  std::size_t depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < folder.size(); ++i) {
    if (!fs::is_separator(folder[i])) continue;
    if (rows.empty()) {
      while (i + 1 < folder.size() && fs::is_separator(folder[i + 1])) ++i;
      rows.push_back({folder.substr(0, i + 1), folder.substr(0, i + 1), depth++, true});
    } else if (i > start) {
      rows.push_back({folder.substr(start, i - start), folder.substr(0, i + 1), depth++, true});
    }
    start = i + 1;
  }
  if (start < folder.size())
    rows.push_back({folder.substr(start), fs::with_separator(folder), depth++, true});
  const std::string base = rows.empty() ? fs::with_separator(folder) : rows.back().path;
  rows.reserve(rows.size() + subfolders.size());
  for (std::string& name : subfolders) {
    std::string path = fs::with_separator(base + name);
    rows.push_back({std::move(name), std::move(path), depth, false});
  }
  return rows;
}

std::vector<std::string> fallback_folders(const std::string& folder, const std::string& home) {
  std::vector<std::string> folders;
  const auto add = [&](std::string candidate) {
    if (std::find(folders.begin(), folders.end(), candidate) == folders.end())
      folders.push_back(std::move(candidate));
  };
  const auto without_separators = [](std::string_view path) {
    while (!path.empty() && fs::is_separator(path.back())) path.remove_suffix(1);
    return path;
  };
  // Each parent in turn; the root, all separators, comes out empty and ends the walk.
  for (std::string_view path = without_separators(folder);;) {
    path = without_separators(fs::folder_part(path));
    if (path.empty()) break;
    add(std::string(path) + '/');
  }
  if (!home.empty()) add(fs::with_separator(home));
  add("/");
  return folders;
}

namespace {

// File systems that hold no user's files: the kernel's views of itself and its devices.
constexpr std::string_view kPseudoTypes[] = {
    "autofs", "binfmt_misc", "bpf",        "cgroup",     "cgroup2",   "configfs", "debugfs",
    "devpts", "devtmpfs",    "efivarfs",   "fusectl",    "hugetlbfs", "mqueue",   "nsfs",
    "proc",   "pstore",      "rpc_pipefs", "securityfs", "selinuxfs", "sysfs",    "tracefs"};

bool is_pseudo(std::string_view type) {
  return std::find(std::begin(kPseudoTypes), std::end(kPseudoTypes), type) !=
         std::end(kPseudoTypes);
}

// True when `path` (ending with a separator) lies in `root` (ending with one too) or is it.
bool lies_in(std::string_view path, std::string_view root) { return path.starts_with(root); }

}  // namespace

std::vector<std::string> mounted_roots(const std::vector<fs::MountEntry>& table) {
  std::vector<std::string> pseudo;
  for (const fs::MountEntry& m : table)
    if (is_pseudo(m.type)) pseudo.push_back(fs::with_separator(m.mount_point));
  std::vector<std::string> roots;
  for (const fs::MountEntry& m : table) {
    std::string root = fs::with_separator(m.mount_point);
    if (std::any_of(pseudo.begin(), pseudo.end(),
                    [&](const std::string& p) { return lies_in(root, p); }))
      continue;
    roots.push_back(std::move(root));
  }
  sort_names(roots);  // "/" is a prefix of every other mount point, so it comes first
  roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
  return roots;
}

std::vector<std::string> mounted_roots() {
  std::vector<std::string> roots = mounted_roots(fs::mount_table());
  // A file mounted over a file (a container's /etc/hosts, say) is no root to choose.
  std::erase_if(roots, [](const std::string& root) { return fs::folder_error(root) != 0; });
  // A chroot's table lists the file systems mounted inside it but not the one holding its root:
  // "/" is a root all the same, and every folder lies in it.
  if (roots.empty() || roots.front() != "/") roots.insert(roots.begin(), "/");
  return roots;
}

std::string root_of(const std::string& folder, const std::vector<std::string>& roots) {
  const std::string path = fs::with_separator(folder);
  const std::string* best = nullptr;
  for (const std::string& root : roots)
    if (lies_in(path, root) && (best == nullptr || root.size() > best->size())) best = &root;
  return best != nullptr ? *best : std::string();
}

}  // namespace brismont
