// SPDX-License-Identifier: MIT
#include "core/mount_info.hpp"

#include <blkid.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

namespace brismont::fs {

namespace {

constexpr long fuse_magic = 0x65735546;

// The mount table escapes a space, a tab, a newline and a backslash as three octal digits.
std::string unescaped(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string_view digits = field.substr(i + 1, 3);
      if (digits.find_first_not_of("01234567") == std::string_view::npos) {
        out +=
            static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

// The mount of the given id in /proc/self/mountinfo: mount point, type and source.
bool read_mount(unsigned long long id, MountInfo& kind) {
  std::ifstream table("/proc/self/mountinfo");
  std::string line;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    unsigned long long mount_id = 0;
    if (!(fields >> mount_id) || mount_id != id) continue;
    std::vector<std::string> all;
    for (std::string f; fields >> f;) all.push_back(f);
    // parent, device, root, mount point, options, optional fields..., "-", type, source, options
    std::size_t dash = 0;
    while (dash < all.size() && all[dash] != "-") ++dash;
    if (all.size() < 4 || dash + 2 >= all.size()) return false;
    kind.mount_point = unescaped(all[3]);
    kind.type = all[dash + 1];
    kind.source = unescaped(all[dash + 2]);
    return true;
  }
  return false;
}

// The file system a device or an image holds, by its own mark ("vfat", "exfat", "ntfs"), or "".
std::string probed_type(const std::string& source) {
  blkid_probe probe = blkid_new_probe_from_filename(source.c_str());
  if (!probe) return {};
  std::string type;
  const char* value = nullptr;
  if (blkid_do_safeprobe(probe) == 0 &&
      blkid_probe_lookup_value(probe, "TYPE", &value, nullptr) == 0 && value)
    type = value;
  blkid_free_probe(probe);
  return type;
}

FileSystemFamily family_of_type(std::string_view type) {
  if (type.starts_with("fuse.")) type.remove_prefix(5);
  if (type == "vfat" || type == "msdos" || type == "fat" || type == "fusefat")
    return FileSystemFamily::fat;
  if (type == "exfat" || type == "exfat-fuse") return FileSystemFamily::exfat;
  if (type == "ntfs" || type == "ntfs3" || type == "ntfs-3g" || type == "lowntfs-3g")
    return FileSystemFamily::ntfs;
  if (type == "cifs" || type == "smb3" || type == "smbfs" || type == "smbnetfs")
    return FileSystemFamily::smb;
  if (type == "nfs" || type == "nfs4") return FileSystemFamily::nfs;
  return FileSystemFamily::other;
}

// Where the folder open at the handle lies, as the kernel names it.
std::string path_of(int handle) {
  std::string path(PATH_MAX, '\0');
  const ssize_t n =
      ::readlink(("/proc/self/fd/" + std::to_string(handle)).c_str(), path.data(), path.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return {};
  path.resize(static_cast<std::size_t>(n));
  return path;
}

// gvfs serves every share under one mount, a folder per share named for its backend
// ("smb-share:server=...", "nfs:host=...").
FileSystemFamily gvfs_family(const MountInfo& kind, int handle) {
  const std::string path = path_of(handle);
  if (!path.starts_with(kind.mount_point)) return FileSystemFamily::other;
  std::string_view below = std::string_view(path).substr(kind.mount_point.size());
  while (below.starts_with('/')) below.remove_prefix(1);
  if (below.starts_with("smb-share:") || below.starts_with("smb-server:"))
    return FileSystemFamily::smb;
  if (below.starts_with("nfs:")) return FileSystemFamily::nfs;
  return FileSystemFamily::other;
}

}  // namespace

MountInfo mount_info_of(int handle) {
  MountInfo kind;
  struct statfs sf;
  kind.fuse = ::fstatfs(handle, &sf) == 0 && sf.f_type == fuse_magic;
  struct statx sx;
  if (::statx(handle, "", AT_EMPTY_PATH, STATX_MNT_ID, &sx) != 0 || !(sx.stx_mask & STATX_MNT_ID) ||
      !read_mount(sx.stx_mnt_id, kind))
    return kind;
  if (kind.type == "fuse.gvfsd-fuse") {
    kind.family = gvfs_family(kind, handle);
  } else if (kind.type == "fuseblk" || kind.type == "fuse") {
    // A driver that names no subtype: the device or image it serves tells what it holds.
    kind.family = family_of_type(probed_type(kind.source));
  } else {
    kind.family = family_of_type(kind.type);
  }
  return kind;
}

std::string MountInfo::described() const {
  std::string name;
  switch (family) {
    case FileSystemFamily::fat: name = "FAT"; break;
    case FileSystemFamily::exfat: name = "exFAT"; break;
    case FileSystemFamily::ntfs: name = "NTFS"; break;
    case FileSystemFamily::smb: name = "SMB"; break;
    case FileSystemFamily::nfs: name = "NFS"; break;
    case FileSystemFamily::other: name = type.empty() ? "unknown" : type; break;
  }
  if (fuse && family != FileSystemFamily::other) name += " through FUSE";
  if (fuse && family == FileSystemFamily::other && !type.starts_with("fuse")) name += ", FUSE";
  return (mount_point.empty() ? std::string("a mount") : mount_point) + " (" + name + ")";
}

bool MountInfo::windows_names() const {
  return family == FileSystemFamily::fat || family == FileSystemFamily::exfat ||
         family == FileSystemFamily::ntfs || family == FileSystemFamily::smb;
}

}  // namespace brismont::fs
