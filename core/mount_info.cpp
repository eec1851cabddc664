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
#include <vector>

namespace brismont {

bool windows_names(MountKind kind) {
  return kind == MountKind::fat || kind == MountKind::exfat || kind == MountKind::ntfs ||
         kind == MountKind::smb;
}

namespace fs {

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
bool read_mount(unsigned long long id, MountInfo& info) {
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
    info.mount_point = unescaped(all[3]);
    info.type = all[dash + 1];
    info.source = unescaped(all[dash + 2]);
    return true;
  }
  return false;
}

// The file system a device or an image holds, by its own mark ("vfat", "exfat", "ntfs"), or "".
// Nothing is read from a source that is no regular file or block device (a pipe would block).
std::string probed_type(const std::string& source) {
  struct stat st;
  if (source.empty() || source.front() != '/' || ::stat(source.c_str(), &st) != 0 ||
      !(S_ISREG(st.st_mode) || S_ISBLK(st.st_mode)))
    return {};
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

// Where the folder open at the handle lies, as the kernel names it.
std::string path_of(int handle) {
  std::string path(PATH_MAX, '\0');
  const ssize_t n =
      ::readlink(("/proc/self/fd/" + std::to_string(handle)).c_str(), path.data(), path.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return {};
  path.resize(static_cast<std::size_t>(n));
  return path;
}

// The folder's path below its mount point, without the separators it starts with.
std::string below_mount_point(const MountInfo& info, int handle) {
  const std::string path = path_of(handle);
  if (!path.starts_with(info.mount_point)) return {};
  std::string_view below = std::string_view(path).substr(info.mount_point.size());
  while (below.starts_with('/')) below.remove_prefix(1);
  return std::string(below);
}

}  // namespace

MountKind mount_kind_from(std::string_view type, std::string_view below_mount_point,
                          std::string_view probed_type) {
  // FUSE mounts name their program after a dot ("fuse.fusefat"), or not at all: then the disk
  // or image they serve tells what it holds.
  if (type == "fuse" || type == "fuseblk") type = probed_type;
  if (type.starts_with("fuse.") || type.starts_with("fuseblk."))
    type.remove_prefix(type.find('.') + 1);
  if (type == "vfat" || type == "msdos" || type == "fat" || type == "fusefat")
    return MountKind::fat;
  if (type == "exfat" || type == "exfat-fuse") return MountKind::exfat;
  if (type == "ntfs" || type == "ntfs3" || type == "ntfs-3g" || type == "lowntfs-3g")
    return MountKind::ntfs;
  if (type == "cifs" || type == "smb3" || type == "smbfs" || type == "smbnetfs")
    return MountKind::smb;
  if (type == "nfs" || type == "nfs4") return MountKind::nfs;
  // gvfs serves every share under one mount, a folder per share named for its backend
  // ("smb-share:server=...", "nfs:host=...").
  if (type == "gvfsd-fuse") {
    if (below_mount_point.starts_with("smb-share:") || below_mount_point.starts_with("smb-server:"))
      return MountKind::smb;
    if (below_mount_point.starts_with("nfs:")) return MountKind::nfs;
  }
  return MountKind::unix_like;
}

MountInfo mount_info_of(int handle) {
  MountInfo info;
  struct statfs sf;
  info.fuse = ::fstatfs(handle, &sf) == 0 && sf.f_type == fuse_magic;
  struct statx sx;
  if (::statx(handle, "", AT_EMPTY_PATH, STATX_MNT_ID, &sx) != 0 || !(sx.stx_mask & STATX_MNT_ID) ||
      !read_mount(sx.stx_mnt_id, info))
    return info;
  const bool gvfs = info.type == "fuse.gvfsd-fuse";
  const bool unnamed = info.type == "fuseblk" || info.type == "fuse";
  info.kind = mount_kind_from(info.type, gvfs ? below_mount_point(info, handle) : std::string(),
                              unnamed ? probed_type(info.source) : std::string());
  return info;
}

std::string MountInfo::described() const {
  std::string name;
  switch (kind) {
    case MountKind::fat: name = "FAT"; break;
    case MountKind::exfat: name = "exFAT"; break;
    case MountKind::ntfs: name = "NTFS"; break;
    case MountKind::smb: name = "SMB"; break;
    case MountKind::nfs: name = "NFS"; break;
    case MountKind::unix_like: name = type.empty() ? "unknown" : type; break;
  }
  if (fuse && kind != MountKind::unix_like) name += " through FUSE";
  if (fuse && kind == MountKind::unix_like && !type.starts_with("fuse")) name += ", FUSE";
  return (mount_point.empty() ? std::string("a mount") : mount_point) + " (" + name + ")";
}

}  // namespace fs
}  // namespace brismont
