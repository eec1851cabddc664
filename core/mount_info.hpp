// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace brismont::fs {

/// The file systems whose rules a rename has to know beyond what the system reports.
enum class FileSystemFamily {
  other,  ///< Unix-like, or not known
  fat,    ///< FAT (vfat, msdos): camera cards, memory sticks
  exfat,  ///< exFAT
  ntfs,   ///< NTFS
  smb,    ///< a Windows or Samba share (SMB, CIFS)
  nfs,    ///< an NFS export
};

/// What a folder lies on, as the system's mount table and the file system's own mark tell it.
struct MountInfo {
  std::string mount_point;  ///< where it is mounted ("" when the table cannot be read)
  std::string type;         ///< its type as the table gives it: "ext4", "fuseblk", "fuse.fusefat"
  std::string source;       ///< what is mounted: a device, an image, a server, a program's name
  bool fuse = false;        ///< served by a program through FUSE, not by the kernel itself
  FileSystemFamily family = FileSystemFamily::other;

  /// The mount for a message: "/media/card (exFAT through FUSE)".
  std::string described() const;
  /// True when the mount keeps names as Windows does: a name may not end in a dot or a space.
  bool windows_names() const;
};

/// The kind of mount the folder open at `folder_handle` lies on.
MountInfo mount_info_of(int folder_handle);

}  // namespace brismont::fs
