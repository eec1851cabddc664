// SPDX-License-Identifier: MIT
// The rename that never replaces anything, and the way it is made on each kind of mount.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "core/fs.hpp"
#include "core/fs_faults.hpp"

namespace brismont::fs {

namespace {

constexpr long fuse_magic = 0x65735546;  // what statfs reports for every FUSE mount

// A file system that cannot do the step at all, as opposed to one that refuses this file.
bool not_supported(int error) {
  return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP;
}

// A placeholder made by this process: an empty folder, or a file holding a token of its own.
// Identity numbers alone do not tell it from a file put under its name meanwhile: a FUSE client
// may number files by their path (gvfs does), and times may count whole seconds.
struct Placeholder {
  bool folder = false;
  struct stat made {};
  unsigned char token[16]{};
};

std::mt19937_64& token_source() {
  thread_local std::mt19937_64 random(std::random_device{}());
  return random;
}

// True while the name still holds the placeholder: same identity and, for a file, the token.
bool still_ours(int dir, const char* name, const Placeholder& p) {
  struct stat now;
  if (p.folder) {
    return ::fstatat(dir, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(now.st_mode) &&
           now.st_dev == p.made.st_dev && now.st_ino == p.made.st_ino;
  }
  const int fd = ::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  unsigned char read_back[sizeof p.token + 1];
  ssize_t got;
  do {
    got = ::read(fd, read_back, sizeof read_back);
  } while (got < 0 && errno == EINTR);
  const bool same = got == static_cast<ssize_t>(sizeof p.token) &&
                    std::memcmp(read_back, p.token, sizeof p.token) == 0 &&
                    ::fstat(fd, &now) == 0 && S_ISREG(now.st_mode) && now.st_dev == p.made.st_dev &&
                    now.st_ino == p.made.st_ino;
  ::close(fd);
  return same;
}

// Removes the placeholder while it is still the one made; another's file stays.
void remove_placeholder(int dir, const char* name, const Placeholder& p) {
  if (still_ours(dir, name, p)) ::unlinkat(dir, name, p.folder ? AT_REMOVEDIR : 0);
}

// Makes the placeholder; 0 or the system's error number (EEXIST when the name is taken).
int make_placeholder(int dir, const char* name, bool folder, Placeholder& p) {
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
  for (std::size_t i = 0; i < sizeof p.token; i += 8) {
    const std::uint64_t bits = token_source()();
    std::memcpy(p.token + i, &bits, 8);
  }
  int error = 0;
  ssize_t put;
  do {
    put = ::write(fd, p.token, sizeof p.token);
  } while (put < 0 && errno == EINTR);
  if (put != static_cast<ssize_t>(sizeof p.token)) {
    error = put < 0 ? errno : EIO;
  } else if (::fstat(fd, &p.made) != 0) {
    error = errno;
  }
  if (::close(fd) != 0 && error == 0) error = errno;  // a network client may write only now
  if (error != 0) ::unlinkat(dir, name, 0);
  return error;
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
  if (const int error = make_placeholder(to_dir, to, S_ISDIR(source.st_mode), placeholder))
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
