// SPDX-License-Identifier: MIT
#ifndef _WIN32
#include "core/fs.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/error.hpp"

namespace brismont::fs {

namespace {

bool exists_at(int dir, const char* path) {
  if (*path == '\0') return false;
  struct stat st;
  return fstatat(dir, path, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode);
}

int rename_at(int from_dir, const char* from, int to_dir, const char* to) {
#ifdef RENAME_NOREPLACE
  if (renameat2(from_dir, from, to_dir, to, RENAME_NOREPLACE) == 0) return 0;
  // EINVAL also answers a target inside the source, which the fallback reports the same way.
  if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
  return detail::rename_by_link(from_dir, from, to_dir, to);
}

}  // namespace

namespace detail {
int rename_by_link(int from_dir, const char* from, int to_dir, const char* to) {
  // linkat fails with EEXIST when anything holds the new name: nothing is ever replaced.
  if (linkat(from_dir, from, to_dir, to, 0) != 0) return errno;
  if (unlinkat(from_dir, from, 0) != 0) {
    const int error = errno;
    unlinkat(to_dir, to, 0);  // the old name stays; take back the second one
    return error;
  }
  return 0;
}
}  // namespace detail

bool file_exists(const std::string& path) { return exists_at(AT_FDCWD, path.c_str()); }

int rename_no_replace(const std::string& from, const std::string& to) {
  if (from.empty() || to.empty()) return ENOENT;
  return rename_at(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str());
}

std::string error_text(int error_number) { return std::strerror(error_number); }

std::string read_file(const std::string& path, std::string_view read_failed) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw Error("Cannot open file " + path);
  std::string bytes;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      throw Error(std::string(read_failed));
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return bytes;
}

struct Folder::Target {
  int dir;
  const char* path;
};

Folder::Folder(const std::string& folder) : base_(folder_part(folder)) {
  if (!base_.empty()) handle_ = ::open(base_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

Folder::~Folder() {
  if (handle_ >= 0) ::close(handle_);
}

Folder::Target Folder::at(const std::string& path) const {
  if (handle_ < 0 || path.compare(0, base_.size(), base_) != 0) return {AT_FDCWD, path.c_str()};
  // "dir/" + "/x" names dir/x, so separators after the folder's own are dropped, never read as
  // a path from the root.
  std::size_t start = base_.size();
  while (start < path.size() && path[start] == '/') ++start;
  if (start == path.size()) return {handle_, "."};
  return {handle_, path.c_str() + start};
}

bool Folder::file_exists(const std::string& path) const {
  if (path.empty()) return false;
  const Target t = at(path);
  return exists_at(t.dir, t.path);
}

int Folder::rename_no_replace(const std::string& from, const std::string& to) const {
  if (from.empty() || to.empty()) return ENOENT;
  const Target a = at(from);
  const Target b = at(to);
  return rename_at(a.dir, a.path, b.dir, b.path);
}

}  // namespace brismont::fs
#endif
