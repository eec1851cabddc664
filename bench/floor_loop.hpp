// SPDX-License-Identifier: MIT
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

namespace brismont::bench {

/// The floor of a safe rename: per file stat new, stat source, rename without replace, stat new,
/// and nothing else. With `calls` 3 the first look at the new name is left out; with 1 only the
/// rename without replace is made, the barest loop. Returns the number of renames that failed.
inline std::size_t floor_renames(int dir, const std::vector<std::string>& sources,
                                 const std::vector<std::string>& targets, int calls = 4) {
  std::size_t failed = 0;
  struct stat st;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const char* from = sources[i].c_str();
    const char* to = targets[i].c_str();
    if (calls == 4) fstatat(dir, to, &st, AT_SYMLINK_NOFOLLOW);
    if (calls >= 3) fstatat(dir, from, &st, AT_SYMLINK_NOFOLLOW);
    if (renameat2(dir, from, dir, to, RENAME_NOREPLACE) != 0) ++failed;
    if (calls >= 3) fstatat(dir, to, &st, AT_SYMLINK_NOFOLLOW);
  }
  return failed;
}

}  // namespace brismont::bench
