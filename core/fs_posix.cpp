// SPDX-License-Identifier: MIT
#include "core/fs.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <mntent.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/error.hpp"
#include "core/fs_faults.hpp"

namespace brismont::fs {

namespace {

// A path holding a NUL names no file: its C string would name a shorter one.
bool unusable(const std::string& path) {
  return path.empty() || path.find('\0') != std::string::npos;
}

bool exists_at(int dir, const char* path) {
  if (*path == '\0') return false;
  struct stat st;
  return fstatat(dir, path, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace

bool file_exists(const std::string& path) {
  return !unusable(path) && exists_at(AT_FDCWD, path.c_str());
}

namespace {
FileId id_of(const struct stat& st) {
  return {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

// An attribute the file system does not report counts as not set: the file systems that keep
// these attributes report them.
bool has_attribute(const struct statx& sx, unsigned long long attribute) {
  return (sx.stx_attributes_mask & sx.stx_attributes & attribute) != 0;
}

Entry entry_of(const struct statx& sx) {
  Entry e;
  e.id = {static_cast<unsigned long long>(makedev(sx.stx_dev_major, sx.stx_dev_minor)),
          static_cast<unsigned long long>(sx.stx_ino)};
  e.folder = S_ISDIR(sx.stx_mode);
  e.link = S_ISLNK(sx.stx_mode);
  e.owner = sx.stx_uid;
  e.immutable = has_attribute(sx, STATX_ATTR_IMMUTABLE);
  e.append_only = has_attribute(sx, STATX_ATTR_APPEND);
  e.mount_point = has_attribute(sx, STATX_ATTR_MOUNT_ROOT);
  return e;
}

std::optional<FileId> id_at(int dir, const char* path) {
  struct stat st;
  if (*path == '\0' || fstatat(dir, path, &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return id_of(st);
}
}  // namespace

std::optional<FileId> file_id(const std::string& path) {
  if (unusable(path)) return std::nullopt;
  return id_at(AT_FDCWD, path.c_str());
}

int folder_error(const std::string& path) {
  if (unusable(path)) return path.empty() ? ENOENT : EINVAL;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return errno;
  return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

int make_folder(const std::string& path) {
  if (unusable(path)) return path.empty() ? ENOENT : EINVAL;
  return ::mkdir(path.c_str(), 0777) == 0 ? 0 : errno;  // the umask takes its part
}

int rename_no_replace(const std::string& from, const std::string& to) {
  if (unusable(from) || unusable(to)) return from.empty() || to.empty() ? ENOENT : EINVAL;
  return detail::rename_by_way(RenameWay::no_replace, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str());
}

std::string current_folder() {
  std::string path(256, '\0');
  while (::getcwd(path.data(), path.size()) == nullptr) {
    if (errno != ERANGE) throw with_reason("Cannot read the working folder", errno);
    path.resize(path.size() * 2);
  }
  path.resize(std::strlen(path.c_str()));
  return with_separator(std::move(path));
}

void enter_folder(const std::string& folder) {
  if (unusable(folder) || ::chdir(folder.c_str()) != 0)
    throw with_reason("Cannot enter folder " + folder, folder.empty() ? ENOENT : errno);
}

namespace {
[[noreturn]] void cannot_read_folder(const std::string& folder, int error_number) {
  throw with_reason("Cannot read folder " + folder, error_number);
}
}  // namespace

FolderEntries::FolderEntries(const std::string& folder)
    : folder_(folder), dir_(::opendir(folder.c_str())) {
  if (dir_ == nullptr) cannot_read_folder(folder_, errno);
}

FolderEntries::~FolderEntries() { ::closedir(static_cast<DIR*>(dir_)); }

bool FolderEntries::next() {
  for (;;) {
    errno = 0;
    entry_ = ::readdir(static_cast<DIR*>(dir_));
    if (entry_ == nullptr) {
      if (errno != 0) cannot_read_folder(folder_, errno);
      return false;
    }
    const std::string_view n(entry_->d_name);
    if (n != "." && n != "..") return true;
  }
}

std::string_view FolderEntries::name() const { return entry_->d_name; }

EntryKind FolderEntries::kind() const {
  if (entry_->d_type == DT_REG) return EntryKind::file;
  if (entry_->d_type == DT_DIR) return EntryKind::folder;
  if (entry_->d_type != DT_LNK && entry_->d_type != DT_UNKNOWN) return EntryKind::other;
  // Follows links: a link counts as what it points to; a broken link fails here.
  struct stat st;
  if (::fstatat(::dirfd(static_cast<DIR*>(dir_)), entry_->d_name, &st, 0) != 0)
    return EntryKind::other;
  return S_ISREG(st.st_mode)   ? EntryKind::file
         : S_ISDIR(st.st_mode) ? EntryKind::folder
                               : EntryKind::other;
}

bool same_entry(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && id_of(sa) == id_of(sb);
}

bool is_terminal(int descriptor) { return ::isatty(descriptor) != 0; }

std::vector<MountEntry> mount_table() {
  std::vector<MountEntry> table;
  FILE* file = ::setmntent("/proc/self/mounts", "r");
  if (file == nullptr) return table;
  // getmntent_r decodes the table's escapes ("\040" for a space) into the buffer.
  mntent entry;
  char buffer[4096];
  while (::getmntent_r(file, &entry, buffer, sizeof buffer) != nullptr)
    table.push_back({entry.mnt_dir, entry.mnt_type});
  ::endmntent(file);
  return table;
}

namespace {
// Why an entry that is no regular file is not read: a folder is no file, and anything else (a
// pipe, a socket, a device) may block its open or its reads for good, or never end (/dev/zero).
int not_regular_error(const struct stat& st) { return S_ISDIR(st.st_mode) ? EISDIR : EINVAL; }
}  // namespace

std::string read_file(const std::string& path, std::string_view read_failed) {
  // A look first, so that not even the open of a device (which may act on it) happens; the open
  // itself never waits, and what it opened is looked at again in case the name was swapped.
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) throw cannot_open_file(path, errno);
  if (!S_ISREG(st.st_mode)) throw cannot_open_file(path, not_regular_error(st));
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) throw cannot_open_file(path, errno);
  const int error = ::fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : not_regular_error(st);
  if (error != 0) {
    ::close(fd);
    throw cannot_open_file(path, error);
  }
  // Reads of a regular file wait for the disk as usual.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      throw Error(std::string(read_failed), error);
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return bytes;
}

namespace {
bool write_all(int fd, std::string_view bytes) {
  if (const int injected = detail::injected_failure(Call::write)) {
    errno = injected;
    return false;
  }
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}
}  // namespace

namespace {
// File systems of other servers or of programs (FUSE), by their statfs magic numbers.
bool served_by_the_kernel_locally(__fsword_t type) {
  constexpr __fsword_t kFuse = 0x65735546, kNfs = 0x6969, kSmb = 0x517B, kCifs = 0xFF534D42,
                       kSmb2 = 0xFE534D42, kCeph = 0x00C36400, kNcp = 0x564C, kAfs = 0x5346414F,
                       k9p = 0x01021997;
  for (const __fsword_t other : {kFuse, kNfs, kSmb, kCifs, kSmb2, kCeph, kNcp, kAfs, k9p})
    if (type == other) return false;
  return true;
}
}  // namespace

AppendFile::AppendFile(const std::string& path) {
  if (const int injected = detail::injected_failure(Call::create))
    throw cannot_create_file(path, injected);
  // A look first, so that no device, pipe or socket is even opened (opening may act on it, and
  // writes would go to it); what was opened is looked at again in case the name was swapped.
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    throw cannot_create_file(path, not_regular_error(st));
  // O_NONBLOCK: a pipe put at the path meanwhile fails at once instead of waiting for a reader.
  constexpr int flags = O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  // Made anew where the path is free (so that giving up removes it), else emptied; a link that
  // leads nowhere makes the file it names.
  handle_ = ::open(path.c_str(), flags | O_CREAT | O_EXCL, 0666);
  bool made = handle_ >= 0, through_link = false;
  if (!made && errno == EEXIST) {
    handle_ = ::open(path.c_str(), flags | O_TRUNC);
    if (handle_ < 0 && errno == ENOENT) {
      handle_ = ::open(path.c_str(), flags | O_CREAT, 0666);
      made = through_link = handle_ >= 0;
    }
  }
  if (handle_ < 0) throw cannot_create_file(path, errno);
  const int error = ::fstat(handle_, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : not_regular_error(st);
  if (error != 0) {
    close();
    throw cannot_create_file(path, error);
  }
  id_ = id_of(st);
  if (made) made_ = through_link ? current_path().value_or(std::string()) : path;
}

AppendFile::~AppendFile() { close(); }

void AppendFile::close() {
  if (handle_ >= 0) ::close(handle_);
  handle_ = -1;
  if (reading_ >= 0) ::close(reading_);
  reading_ = -1;
}

int AppendFile::remove_made() {
  if (made_.empty()) return 0;
  // Only the very file: the path is looked at right before its removal.
  const std::optional<FileId> now = file_id(made_);
  if (!now || !(*now == id_)) return ENOENT;
  return ::unlink(made_.c_str()) == 0 ? 0 : errno;
}

bool AppendFile::open_reading() {
  if (reading_ >= 0) return true;
  if (handle_ < 0 || detail::injected_failure(Call::read) != 0) return false;
  // Only a local file system of the kernel's own is trusted to give back what was written:
  // through FUSE (fusefat) and over a network (gvfs's SMB) reading back was seen to fail with
  // EIO or give other bytes. There the caller keeps its own copy.
  struct statfs sf;
  if (::fstatfs(handle_, &sf) != 0 || !served_by_the_kernel_locally(sf.f_type)) return false;
  // Through the handle's own entry under /proc: the file written, also once renamed or removed.
  const std::string self = "/proc/self/fd/" + std::to_string(handle_);
  reading_ = ::open(self.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  struct stat st;
  if (reading_ >= 0 && (::fstat(reading_, &st) != 0 || !S_ISREG(st.st_mode) || id_of(st) != id_)) {
    ::close(reading_);
    reading_ = -1;
  }
  return reading_ >= 0;
}

int AppendFile::read_back(std::size_t offset, std::size_t size, std::string& out) const {
  if (const int injected = detail::injected_failure(Call::read)) return injected;
  const std::size_t start = out.size();
  out.resize(start + size);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(reading_, out.data() + start + done, size - done,
                              static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : EIO;
      out.resize(start);
      return error;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

int AppendFile::append(std::string_view bytes) {
  if (write_all(handle_, bytes)) {
    length_ += bytes.size();
    return 0;
  }
  // A write cut short is cut back; when even that fails, the file's end is unknown and that error
  // is the one reported.
  const int error = errno;
  const int cut = truncate(length_);
  return cut != 0 ? cut : error;
}

int AppendFile::append_records(std::string_view bytes, const std::vector<std::size_t>& lengths,
                               std::size_t& taken) {
  // The fault seam answers for each record, as a disk that fills after some of them would.
  std::size_t whole = 0, size = 0;
  int error = 0;
  for (; whole < lengths.size(); ++whole) {
    if ((error = detail::injected_failure(Call::write))) break;
    size += lengths[whole];
  }
  std::size_t done = 0;
  while (done < size) {
    const ssize_t put = ::write(handle_, bytes.data() + done, size - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    done += static_cast<std::size_t>(put);
  }
  // Only whole records stay: the file is cut back to the end of the last one written in full.
  taken = 0;
  std::size_t kept = 0;
  while (taken < whole && kept + lengths[taken] <= done) kept += lengths[taken++];
  const std::size_t before = length_;
  length_ += done;
  if (kept != done) {
    if (const int cut = truncate(before + kept)) {
      length_ = before;  // unknown: the caller counts nothing past the records before
      taken = 0;
      return cut;
    }
  }
  return error;
}

int AppendFile::truncate(std::size_t length) {
  if (const int injected = detail::injected_failure(Call::truncate)) return injected;
  // The descriptor was opened without O_APPEND, so the next write must start at the new end.
  if (::ftruncate(handle_, static_cast<off_t>(length)) != 0 ||
      ::lseek(handle_, static_cast<off_t>(length), SEEK_SET) < 0)
    return errno;
  length_ = length;
  return 0;
}

int AppendFile::sync() {
  if (const int injected = detail::injected_failure(Call::sync)) return injected;
  return ::fdatasync(handle_) == 0 ? 0 : errno;
}

unsigned AppendFile::mode() const {
  struct stat st;
  return ::fstat(handle_, &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : 0644u;
}

std::optional<std::string> AppendFile::current_path() const {
  // The kernel keeps the name a descriptor's file lies under, also after its folder was renamed.
  const std::string link = "/proc/self/fd/" + std::to_string(handle_);
  std::string path(PATH_MAX, '\0');
  const ssize_t n = ::readlink(link.c_str(), path.data(), path.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return std::nullopt;
  path.resize(static_cast<std::size_t>(n));
  struct stat st;
  if (path.front() != '/' || ::stat(path.c_str(), &st) != 0 || !(id_of(st) == id_))
    return std::nullopt;
  return path;
}

IdOrError followed_id(const std::string& path) {
  if (unusable(path)) return {std::nullopt, path.empty() ? ENOENT : EINVAL};
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return {std::nullopt, errno};
  return {id_of(st), 0};
}

namespace {
// Fills a file just made, sets its mode and flushes it; on any failure the file is removed.
int fill_new(int fd, const std::string& path, std::string_view bytes, unsigned mode) {
  int error = 0;
  if (!write_all(fd, bytes)) {
    error = errno;
  } else if (::fchmod(fd, static_cast<mode_t>(mode)) != 0 && errno != ENOSYS && errno != EPERM &&
             errno != EOPNOTSUPP) {
    // A file system without Unix modes (FAT through FUSE, SMB) refuses to set them: the file
    // keeps the mode that file system gives every file.
    error = errno;
  } else if (const int injected = detail::injected_failure(Call::sync)) {
    error = injected;
  } else if (::fsync(fd) != 0) {
    error = errno;
  }
  // Removed only while the name still holds the very file made here.
  struct stat made, named;
  if (error != 0 && ::fstat(fd, &made) == 0 && ::lstat(path.c_str(), &named) == 0 &&
      id_of(made) == id_of(named))
    ::unlink(path.c_str());
  ::close(fd);
  return error;
}
}  // namespace

int write_new_file(const std::string& path, std::string_view bytes, unsigned mode) {
  if (unusable(path)) return path.empty() ? ENOENT : EINVAL;
  if (const int injected = detail::injected_failure(Call::create)) return injected;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) return errno;
  if (const int error = fill_new(fd, path, bytes, mode)) return error;
  return sync_folder_of(path);
}

int write_temporary_file(const std::string& prefix, std::string_view bytes, unsigned mode,
                         std::string& made) {
  if (unusable(prefix)) return EINVAL;
  if (const int injected = detail::injected_failure(Call::create)) return injected;
  made = prefix + "XXXXXX";
  const int fd = ::mkostemp(made.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  return fill_new(fd, made, bytes, mode);
}

int exchange(const std::string& a, const std::string& b) {
#ifdef RENAME_EXCHANGE
  return renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0 ? 0 : errno;
#else
  return ENOSYS;
#endif
}

int rename_replacing(const std::string& from, const std::string& to) {
  if (const int injected = detail::injected_failure(Call::rename)) return injected;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int remove_file(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

int sync_folder_of(const std::string& path) {
  std::string folder(folder_part(path));
  if (folder.empty()) folder = ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int error = detail::injected_failure(Call::sync);
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  ::close(fd);
  return error;
}

// Where a name of the folder lies for the *at calls: a handle and a path relative to it.
class Folder::AtPath {
 public:
  AtPath(int dir, const char* path) : dir(dir), path_(path) {}
  AtPath(int dir, std::string path) : dir(dir), joined_(std::move(path)) {}
  const char* path() const { return path_ != nullptr ? path_ : joined_.c_str(); }
  int dir;

 private:
  const char* path_ = nullptr;
  std::string joined_;  // only when the name had to be joined to the rest of the folder's path
};

Folder::Folder(const std::string& folder, bool open)
    : base_(folder_part(folder)), row_prefix_(row_prefix(folder)) {
  if (open && !base_.empty()) handle_ = ::open(base_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

Folder::~Folder() {
  if (handle_ >= 0) ::close(handle_);
}

int Folder::unusable_name(const std::string& name) const {
  if (name.empty() && base_.empty() && row_prefix_.empty()) return ENOENT;
  const auto has_nul = [](const std::string& text) { return text.find('\0') != std::string::npos; };
  return has_nul(name) || has_nul(base_) || has_nul(row_prefix_) ? EINVAL : 0;
}

Folder::AtPath Folder::at(const std::string& name) const {
  if (handle_ < 0) {
    if (base_.empty() && row_prefix_.empty()) return {AT_FDCWD, name.c_str()};
    return {AT_FDCWD, base_ + row_prefix_ + name};
  }
  if (!row_prefix_.empty()) return {handle_, row_prefix_ + name};
  // "dir/" + "/x" names dir/x, so separators at the start are dropped, never read as a path from
  // the root.
  std::size_t start = 0;
  while (start < name.size() && name[start] == '/') ++start;
  if (start == name.size()) return {handle_, "."};
  return {handle_, name.c_str() + start};
}

std::string Folder::direct_name(const std::string& name) const {
  if (handle_ < 0 || unusable_name(name)) return {};
  const AtPath t = at(name);
  const std::string_view direct(t.path());
  if (direct == "." || direct == ".." || direct.find('/') != std::string_view::npos) return {};
  return std::string(direct);
}

bool Folder::read_folder_names(std::vector<std::string>& folders, std::size_t limit,
                               const std::function<void(std::string_view)>& other) const {
  folders.clear();
  if (handle_ < 0) return false;
  const int fd = ::openat(handle_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return false;
  }
  bool complete = true;
  std::size_t entries = 0;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (!entry) {
      complete = errno == 0;
      break;
    }
    const std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    if (++entries > limit) {
      complete = false;
      break;
    }
    // A type the file system does not report is looked up; a name gone meanwhile counts as a
    // folder, which only costs that name a look of its own later.
    if (entry->d_type == DT_DIR ||
        (entry->d_type == DT_UNKNOWN && !exists_at(handle_, entry->d_name))) {
      folders.emplace_back(name);
    } else if (other) {
      other(name);
    }
  }
  ::closedir(dir);
  if (!complete) folders.clear();
  return complete;
}

bool Folder::lists(const std::string& name) const {
  if (unusable_name(name)) return false;
  const AtPath t = at(name);
  std::string_view head(t.path());
  while (head.size() > 1 && head.back() == '/') head.remove_suffix(1);
  const std::size_t slash = head.rfind('/');
  const std::string parent =
      slash == std::string_view::npos ? "." : std::string(head.substr(0, slash == 0 ? 1 : slash));
  const std::string_view last = slash == std::string_view::npos ? head : head.substr(slash + 1);
  const int fd = ::openat(t.dir, parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return false;
  }
  bool found = false;
  while (const dirent* entry = ::readdir(dir)) {
    if (last == entry->d_name) {
      found = true;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

PathLook Folder::look_at(const std::string& path) const {
  PathLook p;
  if (const int error = unusable_name(path)) {
    p.reach_error = error;
    return p;
  }
  const AtPath t = at(path);
  const std::string_view relative(t.path());
  std::size_t end = relative.size();
  while (end > 1 && relative[end - 1] == '/') --end;
  p.trailing_separator = end < relative.size();
  const std::string_view head = relative.substr(0, end);
  const std::size_t slash = head.rfind('/');
  p.name = slash == std::string_view::npos ? head : head.substr(slash + 1);
  // The system refuses a path this long before it looks at any part of it.
  if (relative.size() >= PATH_MAX) {
    p.reach_error = ENAMETOOLONG;
    return p;
  }
  const std::string parent =
      slash == std::string_view::npos ? "." : std::string(head.substr(0, slash == 0 ? 1 : slash));
  // Opening the folder part follows its links and ".." exactly as the walk of a rename does.
  const int fd = ::openat(t.dir, parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    p.reach_error = errno;
    return p;
  }
  struct stat st;
  struct statx sx;
  if (::fstat(fd, &st) != 0) {
    p.reach_error = errno;
  } else {
    p.folder = id_of(st);
    p.folder_owner = st.st_uid;
    p.folder_sticky = (st.st_mode & S_ISVTX) != 0;
    const bool told = ::statx(fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &sx) == 0;
    // A bind mount shares the device of its source, yet a rename across it fails all the same:
    // the mount, where the system tells it, is what a rename may not leave.
    p.mount = told && (sx.stx_mask & STATX_MNT_ID) ? sx.stx_mnt_id : p.folder.device;
    p.folder_append_only = told && has_attribute(sx, STATX_ATTR_APPEND);
    const std::string name = p.name.empty() ? std::string(".") : p.name;
    // A name something is mounted on is seen through the mount, whose root it then is; nothing is
    // mounted by the look itself.
    if (::statx(fd, name.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                STATX_TYPE | STATX_MODE | STATX_UID | STATX_INO, &sx) == 0) {
      p.entry = entry_of(sx);
    } else if (errno == EACCES) {
      p.reach_error = EACCES;  // the folder may not be searched
    } else if (errno != ENOENT) {
      p.name_error = errno;
    }
    if (p.reach_error == 0 && ::faccessat(fd, ".", W_OK | X_OK, AT_EACCESS) != 0)
      p.write_error = errno;
  }
  ::close(fd);
  return p;
}

bool may_take_from_sticky(unsigned folder_owner, unsigned entry_owner) {
  // The system weighs the file-system user id, which follows the effective one unless a
  // program sets it apart, and the right to act as any file's owner (CAP_FOWNER) in force now.
  const uid_t user = ::geteuid();
  if (user == entry_owner || user == folder_owner) return true;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  return (data[CAP_TO_INDEX(CAP_FOWNER)].effective & CAP_TO_MASK(CAP_FOWNER)) != 0;
}

int Folder::create_error(const std::string& path) const {
  const std::string opened(path.c_str());
  const PathLook p = look_at(opened);
  if (p.reach_error) return p.reach_error;
  if (p.name_error) return p.name_error;
  if (!p.entry) return p.trailing_separator ? EISDIR : p.write_error;
  if (p.entry->folder) return EISDIR;
  if (p.trailing_separator && !p.entry->link) return ENOTDIR;
  // An existing file is emptied, not made: what counts is whether it may be written (a link is
  // followed, as opening it does; one leading nowhere counts as a file that can be made), and an
  // append-only file may not be emptied. Only a regular file is ever emptied: a device, a pipe, a
  // socket or a folder the link leads to is refused.
  const AtPath t = at(opened);
  struct statx sx;
  const bool found = ::statx(t.dir, t.path(), AT_NO_AUTOMOUNT, STATX_TYPE, &sx) == 0;
  if (found && !S_ISREG(sx.stx_mode)) return S_ISDIR(sx.stx_mode) ? EISDIR : EINVAL;
  if (::faccessat(t.dir, t.path(), W_OK, AT_EACCESS) != 0) return errno == ENOENT ? 0 : errno;
  return found && has_attribute(sx, STATX_ATTR_APPEND) ? EPERM : 0;
}

bool Folder::file_exists(const std::string& path) const {
  if (unusable_name(path)) return false;
  const AtPath t = at(path);
  return exists_at(t.dir, t.path());
}

std::optional<FileId> Folder::file_id(const std::string& path) const {
  if (unusable_name(path)) return std::nullopt;
  const AtPath t = at(path);
  return id_at(t.dir, t.path());
}

int Folder::rename_no_replace(const std::string& from, const std::string& to) const {
  const int from_error = unusable_name(from);
  const int to_error = unusable_name(to);
  if (from_error || to_error) return from_error == ENOENT || to_error == ENOENT ? ENOENT : EINVAL;
  const AtPath a = at(from);
  const AtPath b = at(to);
  const RenameWay way = handle_ < 0 ? RenameWay::no_replace : rename_way().way;
  const int error = detail::rename_by_way(way, a.dir, a.path(), b.dir, b.path());
  if (error != EEXIST) return error;
  // The listing tells two entries from two spellings of one, where a file system ignores case;
  // it is read only once the bytes or the link count showed a leftover.
  const detail::Leftover left = detail::fallback_leftover(way, a.dir, a.path(), b.dir, b.path());
  if (left == detail::Leftover::none || !lists(from) || !lists(to)) return error;
  return detail::remove_fallback_leftover(left, way, a.dir, a.path(), b.dir, b.path());
}

bool Folder::fallback_leftover(const std::string& from, const std::string& to) const {
  if (unusable_name(from) || unusable_name(to)) return false;
  // Asked by the dry run, which tries nothing on the disk: the way as it can be foreseen.
  const std::optional<RenameWay> way = foreseen_rename_way();
  if (!way) return false;
  const AtPath a = at(from);
  const AtPath b = at(to);
  return detail::fallback_leftover(*way, a.dir, a.path(), b.dir, b.path()) !=
             detail::Leftover::none &&
         lists(from) && lists(to);
}

}  // namespace brismont::fs
