// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace brismont {

/// The kinds of file system whose rules a rename has to know beyond what the system reports: the
/// names they allow and the way a rename that never replaces anything is made on them.
enum class MountKind {
  unix_like,  ///< any byte but "/" and NUL, letter case told apart (or nothing more is known)
  fat,        ///< FAT (vfat, msdos, fusefat): camera cards, memory sticks
  exfat,      ///< exFAT (the kernel's driver or exfat-fuse)
  ntfs,       ///< NTFS (ntfs3, ntfs-3g): its options, which decide some names, are not shown
  smb,        ///< a Windows or Samba share (cifs, smbnetfs, GNOME's gvfs)
  nfs,        ///< an NFS export: Unix names, yet no link through gvfs
};

/// True for the kinds that keep names as Windows does (FAT, exFAT, NTFS, SMB); the others take
/// any name Linux takes.
bool windows_names(MountKind kind);

namespace fs {

/// What a folder lies on, as the system's mount table and the file system's own mark tell it.
struct MountInfo {
  std::string mount_point;  ///< where it is mounted ("" when the table cannot be read)
  std::string type;         ///< its type as the table gives it: "ext4", "fuseblk", "fuse.fusefat"
  std::string source;       ///< what is mounted: a device, an image, a server, a program's name
  bool fuse = false;        ///< served by a program through FUSE, not by the kernel itself
  MountKind kind = MountKind::unix_like;

  /// The mount for a message: "/media/card (exFAT through FUSE)".
  std::string described() const;
};

/// The kind of mount the folder open at `folder_handle` lies on.
MountInfo mount_info_of(int folder_handle);

/// The kind by the type of a mount's entry in the mount table, the path below its mount point
/// (GNOME's FUSE view holds every share it has open, each in a folder named after its kind) and,
/// for a FUSE mount that does not name its kind (exfat-fuse and ntfs-3g show "fuseblk" or
/// "fuse"), the file system its disk or image holds by its own mark ("vfat", "exfat", "ntfs";
/// empty when it cannot be read).
MountKind mount_kind_from(std::string_view type, std::string_view below_mount_point,
                          std::string_view probed_type);

}  // namespace fs
}  // namespace brismont
