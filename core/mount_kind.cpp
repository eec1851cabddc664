// SPDX-License-Identifier: MIT
#include "core/mount_kind.hpp"

#include "core/fs.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <sstream>
#include <vector>

namespace brismont {

namespace {

// The mount table escapes a space, a tab, a newline and a backslash as three octal digits.
std::string unescaped(std::string_view field) {
  std::string out;
  for (std::size_t k = 0; k < field.size(); ++k) {
    if (field[k] == '\\' && k + 3 < field.size()) {
      const std::string_view digits = field.substr(k + 1, 3);
      if (digits.find_first_not_of("01234567") == std::string_view::npos) {
        out.push_back(static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 +
                                        (digits[2] - '0')));
        k += 3;
        continue;
      }
    }
    out.push_back(field[k]);
  }
  return out;
}

// The first bytes of a mount's source: a disk or an image file. Nothing is read from a source
// that is no regular file or block device (a pipe would block).
std::string first_sector_of(const std::string& source) {
  struct stat st;
  if (source.empty() || source.front() != '/' || ::stat(source.c_str(), &st) != 0 ||
      !(S_ISREG(st.st_mode) || S_ISBLK(st.st_mode)))
    return {};
  const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return {};
  std::array<char, 512> sector{};
  const ssize_t got = ::pread(fd, sector.data(), sector.size(), 0);
  ::close(fd);
  return got > 0 ? std::string(sector.data(), static_cast<std::size_t>(got)) : std::string();
}

bool starts_with(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

}  // namespace

MountKind mount_kind_from(std::string_view type, std::string_view folder,
                          std::string_view first_sector) {
  // FUSE mounts name their program after a dot ("fuse.fusefat"), or not at all.
  std::string_view program;
  if (starts_with(type, "fuse.") || starts_with(type, "fuseblk.")) {
    program = type.substr(type.find('.') + 1);
    type = "fuse";
  }
  if (type == "vfat" || type == "msdos" || type == "fat" || program == "fusefat")
    return MountKind::fat;
  if (type == "exfat" || program == "exfat") return MountKind::exfat;
  if (type == "ntfs" || type == "ntfs3" || program == "ntfs-3g" || program == "lowntfs-3g" ||
      program == "ntfs")
    return MountKind::ntfs;
  if (type == "cifs" || type == "smb3" || type == "smbfs" || program == "smbnetfs")
    return MountKind::smb;
  if (program == "gvfsd-fuse")
    return folder.find("/smb-share:") != std::string_view::npos ? MountKind::smb
                                                                 : MountKind::unix_like;
  if ((type == "fuse" || type == "fuseblk") && first_sector.size() >= 90) {
    // The boot sector names its file system: exFAT and NTFS at byte 3, FAT in its own field.
    if (first_sector.substr(3, 8) == "EXFAT   ") return MountKind::exfat;
    if (first_sector.substr(3, 8) == "NTFS    ") return MountKind::ntfs;
    if (starts_with(first_sector.substr(0x36), "FAT1") ||
        starts_with(first_sector.substr(0x52), "FAT32"))
      return MountKind::fat;
  }
  return MountKind::unix_like;
}

MountKind mount_kind_of(const std::string& folder) {
  struct statx sx;
  if (::statx(AT_FDCWD, folder.empty() ? "." : folder.c_str(), AT_NO_AUTOMOUNT, STATX_MNT_ID,
              &sx) != 0 ||
      !(sx.stx_mask & STATX_MNT_ID))
    return MountKind::unix_like;
  // /proc/self/mountinfo: "ID PARENT MAJ:MIN ROOT MOUNT-POINT OPTIONS [TAGS...] - TYPE SOURCE
  // SUPER-OPTIONS".
  std::ifstream table("/proc/self/mountinfo");
  std::string line;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    unsigned long long id = 0;
    if (!(fields >> id) || id != sx.stx_mnt_id) continue;
    std::string field, type, source;
    while (fields >> field && field != "-") {
    }
    fields >> type >> source;
    const bool read_source = type == "fuseblk" || type == "fuse";
    return mount_kind_from(type, fs::absolute(folder),
                           read_source ? first_sector_of(unescaped(source)) : std::string());
  }
  return MountKind::unix_like;
}

}  // namespace brismont
