// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace brismont {

/// The kinds of file system whose rules for names are not a Unix file system's.
enum class MountKind {
  unix_like,  ///< any byte but "/" and NUL, letter case told apart (or nothing more is known)
  fat,        ///< FAT (vfat, msdos, fusefat)
  exfat,      ///< exFAT (the kernel's driver or exfat-fuse)
  ntfs,       ///< NTFS (ntfs3, ntfs-3g): its options, which decide some names, are not shown
  smb,        ///< an SMB share (cifs, smbnetfs, GNOME's gvfs)
};

/// The kind of file system a folder lies on, by the mount table's entry for its mount. A FUSE
/// mount that does not name its kind (exfat-fuse and ntfs-3g show "fuseblk" or "fuse") is told
/// by the start of the disk or image it serves, where that can be read.
MountKind mount_kind_of(const std::string& folder);

/// The kind by the type of a folder's entry in the mount table and the folder's path (GNOME's
/// FUSE view holds every share it has open, each in a folder named after its kind).
/// `first_sector` is the start of the mount's source (empty when it cannot be read).
MountKind mount_kind_from(std::string_view type, std::string_view folder,
                          std::string_view first_sector);

}  // namespace brismont
