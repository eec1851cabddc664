// SPDX-License-Identifier: MIT
// The rename that never replaces anything, and the way it is made on each kind of mount.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "core/fs.hpp"
#include "core/fs_faults.hpp"

namespace brismont::fs {

namespace {

constexpr long fuse_magic = 0x65735546;  // what statfs reports for every FUSE mount

// A file system that cannot do the step at all, as opposed to one that refuses this file.
bool not_supported(int error) {
  return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP;
}

// A placeholder file holds a mark, a token of its own and the name of the file it is made for,
// nothing else: a kill before the move leaves it behind, and turning that rename back knows it
// by these bytes alone. Identity numbers do not tell it from a file put under its name meanwhile:
// a FUSE client may number files by their path (gvfs does), and times may count whole seconds.
constexpr std::string_view placeholder_mark = "brismont-reserve";
constexpr std::size_t token_size = 16;

// A placeholder made by this process: an empty folder, or a file of the bytes above.
struct Placeholder {
  bool folder = false;
  struct stat made {};
  std::string bytes;
};

std::mt19937_64& token_source() {
  thread_local std::mt19937_64 random(std::random_device{}());
  return random;
}

// The last part of a path relative to a folder's handle: the name a file is known by there.
std::string_view last_part(const char* path) {
  const std::string_view p(path);
  const std::size_t slash = p.rfind('/');
  return slash == std::string_view::npos ? p : p.substr(slash + 1);
}

// What one read of up to `most` bytes gives of the regular file at the name (links not
// followed), or nothing. One read: a file this small comes whole, and a short one only makes a
// placeholder look like another's file, which is left alone; a second read would cost a network
// round trip per pair.
std::optional<std::string> read_small_file(int dir, const char* name, std::size_t most,
                                           struct stat& now) {
  const int fd = ::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string bytes(most, '\0');
  ssize_t got;
  do {
    got = ::read(fd, bytes.data(), most);
  } while (got < 0 && errno == EINTR);
  const bool regular = got >= 0 && ::fstat(fd, &now) == 0 && S_ISREG(now.st_mode);
  ::close(fd);
  if (!regular) return std::nullopt;
  bytes.resize(static_cast<std::size_t>(got));
  return bytes;
}

// True while the name still holds the placeholder: same identity and, for a file, its bytes.
bool still_ours(int dir, const char* name, const Placeholder& p) {
  struct stat now;
  if (p.folder) {
    return ::fstatat(dir, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(now.st_mode) &&
           now.st_dev == p.made.st_dev && now.st_ino == p.made.st_ino;
  }
  const std::optional<std::string> read_back = read_small_file(dir, name, p.bytes.size() + 1, now);
  return read_back && *read_back == p.bytes && now.st_dev == p.made.st_dev &&
         now.st_ino == p.made.st_ino;
}

// Removes the placeholder while it is still the one made; another's file stays.
void remove_placeholder(int dir, const char* name, const Placeholder& p) {
  if (still_ours(dir, name, p)) ::unlinkat(dir, name, p.folder ? AT_REMOVEDIR : 0);
}

// Makes the placeholder for the file known as `for_name`; 0 or the system's error number (EEXIST
// when the name is taken).
int make_placeholder(int dir, const char* name, bool folder, std::string_view for_name,
                     Placeholder& p) {
  p.folder = folder;
  if (folder) {
    if (::mkdirat(dir, name, 0700) != 0) return errno;
    if (::fstatat(dir, name, &p.made, AT_SYMLINK_NOFOLLOW) == 0) return 0;
    const int error = errno;
    ::unlinkat(dir, name, AT_REMOVEDIR);
    return error;
  }
  const int fd = ::openat(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  p.bytes = placeholder_mark;
  for (std::size_t i = 0; i < token_size; i += 8) {
    const std::uint64_t bits = token_source()();
    p.bytes.append(reinterpret_cast<const char*>(&bits), 8);
  }
  p.bytes += for_name;
  int error = 0;
  ssize_t put;
  do {
    put = ::write(fd, p.bytes.data(), p.bytes.size());
  } while (put < 0 && errno == EINTR);
  if (put != static_cast<ssize_t>(p.bytes.size())) {
    error = put < 0 ? errno : EIO;
  } else if (::fstat(fd, &p.made) != 0) {
    error = errno;
  }
  if (::close(fd) != 0 && error == 0) error = errno;  // a network client may write only now
  if (error != 0) ::unlinkat(dir, name, 0);
  return error;
}

// True when the name holds exactly a placeholder made for the file known as `for_name`.
bool holds_placeholder_for(int dir, const char* name, std::string_view for_name) {
  if (for_name.empty()) return false;
  const std::size_t size = placeholder_mark.size() + token_size + for_name.size();
  struct stat now;
  // A look first, so that nothing but a regular file of that size is ever opened.
  if (::fstatat(dir, name, &now, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(now.st_mode) ||
      now.st_size != static_cast<off_t>(size))
    return false;
  const std::optional<std::string> bytes = read_small_file(dir, name, size + 1, now);
  return bytes && bytes->size() == size && bytes->starts_with(placeholder_mark) &&
         bytes->ends_with(for_name);
}

// True when the two names are one file that is not a folder: what a link makes.
bool one_linked_file(int from_dir, const char* from, int to_dir, const char* to) {
  struct stat a, b;
  return ::fstatat(from_dir, from, &a, AT_SYMLINK_NOFOLLOW) == 0 &&
         ::fstatat(to_dir, to, &b, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(a.st_mode) &&
         a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_nlink >= 2;
}

// True when something that is no folder is at the name.
bool holds_no_folder(int dir, const char* name) {
  struct stat st;
  return ::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace

namespace detail {

int rename_by_link(int from_dir, const char* from, int to_dir, const char* to) {
  // linkat fails with EEXIST when anything holds the new name: nothing is ever replaced.
  if (::linkat(from_dir, from, to_dir, to, 0) != 0) return errno;
  if (::unlinkat(from_dir, from, 0) != 0) {
    const int error = errno;
    ::unlinkat(to_dir, to, 0);  // the old name stays; take back the second one
    return error;
  }
  return 0;
}

int rename_onto_placeholder(int from_dir, const char* from, int to_dir, const char* to) {
  struct stat source;
  if (::fstatat(from_dir, from, &source, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  // The exclusive create is refused when the name is taken, whoever took it and however recently.
  // A folder moves onto an empty folder, which a rename refuses to replace once anything is in it.
  Placeholder placeholder;
  if (const int error =
          make_placeholder(to_dir, to, S_ISDIR(source.st_mode), last_part(from), placeholder))
    return error;
  // Right before the replacing step: still the placeholder made, else another's file is left.
  if (!still_ours(to_dir, to, placeholder)) return EEXIST;
  if (::renameat(from_dir, from, to_dir, to) != 0) {
    const int error = errno;
    remove_placeholder(to_dir, to, placeholder);
    return error;
  }
  return 0;
}

int rename_by_way(RenameWay way, int from_dir, const char* from, int to_dir, const char* to) {
  if (const int injected = injected_failure(Call::rename)) return injected;
  if (way == RenameWay::none) return EPERM;
  if (way == RenameWay::no_replace) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(from_dir, from, to_dir, to, RENAME_NOREPLACE) == 0) return 0;
    // EINVAL also answers a target inside the source, which the fallbacks report the same way.
    if (!not_supported(errno)) return errno;
#endif
    way = RenameWay::link;
  }
  if (way == RenameWay::link) {
    const int error = rename_by_link(from_dir, from, to_dir, to);
    // A file system without hard links says EPERM too (as do the system's protected links for
    // a file of another user): the placeholder works there.
    if (error != EPERM && error != EMLINK && !not_supported(error)) return error;
  }
  return rename_onto_placeholder(from_dir, from, to_dir, to);
}

Leftover fallback_leftover(RenameWay way, int from_dir, const char* from, int to_dir,
                           const char* to) {
  // Only where the mount numbers files by their own identity is a shared number one file: where
  // the link way was chosen, which is the only way that makes a second name.
  if (way == RenameWay::link && one_linked_file(from_dir, from, to_dir, to))
    return Leftover::second_name;
  if (holds_placeholder_for(from_dir, from, last_part(to)) && holds_no_folder(to_dir, to))
    return Leftover::placeholder;
  return Leftover::none;
}

int remove_fallback_leftover(Leftover leftover, RenameWay way, int from_dir, const char* from,
                             int to_dir, const char* to) {
  // Looked at again right before the removal: anything else at the name stays.
  if (leftover == Leftover::none || fallback_leftover(way, from_dir, from, to_dir, to) != leftover)
    return EEXIST;
  return ::unlinkat(from_dir, from, 0) == 0 ? 0 : errno;
}

}  // namespace detail

namespace {

// A free name for a file of the way's trial in the folder.
std::string trial_name(std::mt19937_64& random) {
  static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string name = ".brismont-trial-";
  for (int i = 0; i < 10; ++i) name += letters[random() % (sizeof letters - 1)];
  return name;
}

// Makes a new empty file under a free trial name; its name, or "" with errno set.
std::string make_trial_file(int dir, std::mt19937_64& random) {
  for (int tries = 0; tries < 16; ++tries) {
    std::string name = trial_name(random);
    const int fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      return name;
    }
    if (errno != EEXIST) return {};
  }
  return {};
}

// Tries the ways on a mount that cannot be trusted to keep the no-replace flag, with files of
// its own: a link first, else an exclusive create that a second create of the name is refused
// and a rename onto it. Where no file can be made at all, the pairs' own renames will say why.
RenameWayChoice try_ways(int dir) {
  std::mt19937_64 random(std::random_device{}());
  const std::string first = make_trial_file(dir, random);
  if (first.empty()) return {RenameWay::link, 0};
  RenameWayChoice choice{RenameWay::none, 0};
  const std::string second = trial_name(random);
  // A test makes the trial's link and rename fail as it makes a pair's rename fail.
  const int injected = detail::injected_failure(Call::rename);
  if (injected == 0 && ::linkat(dir, first.c_str(), dir, second.c_str(), 0) == 0) {
    ::unlinkat(dir, second.c_str(), 0);
    choice.way = RenameWay::link;
  } else {
    const std::string placeholder = make_trial_file(dir, random);
    if (placeholder.empty()) {
      choice.error_number = errno;
    } else if (const int again = ::openat(dir, placeholder.c_str(),
                                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
               again >= 0) {
      // An exclusive create that does not refuse a taken name reserves nothing.
      ::close(again);
      ::unlinkat(dir, placeholder.c_str(), 0);
      choice.error_number = EEXIST;
    } else if (injected == 0 && ::renameat(dir, first.c_str(), dir, placeholder.c_str()) == 0) {
      ::unlinkat(dir, placeholder.c_str(), 0);
      return {RenameWay::placeholder, 0};
    } else {
      choice.error_number = injected != 0 ? injected : errno;
      ::unlinkat(dir, placeholder.c_str(), 0);
    }
  }
  ::unlinkat(dir, first.c_str(), 0);
  return choice;
}

}  // namespace

const MountInfo& Folder::mount_info() const {
  if (!mount_info_) mount_info_ = handle_ >= 0 ? mount_info_of(handle_) : MountInfo{};
  return *mount_info_;
}

std::optional<RenameWay> Folder::foreseen_rename_way() const {
  if (way_) return way_->way;
  if (handle_ < 0) return RenameWay::no_replace;
  const MountInfo& info = mount_info();
  if (!info.fuse) return RenameWay::no_replace;
  // The drivers and clients tried here: ntfs-3g links; fusefat, exfat-fuse, smbnetfs and gvfs
  // (SMB and NFS) have no links but keep an exclusive create and a rename onto a file.
  switch (info.kind) {
    case MountKind::ntfs: return RenameWay::link;
    case MountKind::fat:
    case MountKind::exfat:
    case MountKind::smb:
    case MountKind::nfs: return RenameWay::placeholder;
    case MountKind::unix_like: break;
  }
  return std::nullopt;
}

RenameWayChoice Folder::rename_way() const {
  if (!way_) {
    struct statfs sf;
    const bool fuse = handle_ >= 0 && ::fstatfs(handle_, &sf) == 0 && sf.f_type == fuse_magic;
    if (!fuse) {
      way_ = RenameWayChoice{RenameWay::no_replace, 0};
    } else {
      way_ = try_ways(handle_);
    }
  }
  return *way_;
}

}  // namespace brismont::fs
