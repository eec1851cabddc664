// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace brismont::fs {

/// Tells when entries of one folder are made, removed or renamed, from the system's own notices
/// (inotify), so that a window showing the folder reads it again without polling. The folder is
/// named by its bytes, whatever its encoding.
class FolderWatch {
 public:
  /// Starts watching. Where the folder cannot be watched (no such folder, no more watches
  /// allowed), descriptor() is -1 and nothing is ever told.
  explicit FolderWatch(const std::string& folder);
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  /// A descriptor that becomes readable when there is news; -1 when nothing is watched.
  int descriptor() const { return descriptor_; }
  /// Takes every notice that has come, without waiting: true when the folder's entries changed
  /// (also when so much changed that the system dropped notices).
  bool changed();

 private:
  int descriptor_ = -1;
};

}  // namespace brismont::fs
