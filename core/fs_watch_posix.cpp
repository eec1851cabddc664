// SPDX-License-Identifier: MIT
#include "core/fs_watch.hpp"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace brismont::fs {

namespace {

// Entries made, removed, renamed in or out, and the folder itself removed or moved. A file
// written to is no change of the folder's entries.
constexpr std::uint32_t kEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

}  // namespace

FolderWatch::FolderWatch(const std::string& folder) {
  descriptor_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (descriptor_ < 0) return;
  if (::inotify_add_watch(descriptor_, folder.c_str(), kEvents | IN_ONLYDIR) < 0) {
    ::close(descriptor_);
    descriptor_ = -1;
  }
}

FolderWatch::~FolderWatch() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

bool FolderWatch::changed() {
  if (descriptor_ < 0) return false;
  bool any = false;
  alignas(inotify_event) char buffer[16 * 1024];
  for (;;) {
    const ssize_t got = ::read(descriptor_, buffer, sizeof buffer);
    if (got > 0) {
      // Every notice asked for is a change; IN_IGNORED (the watch gone with its folder) and
      // IN_Q_OVERFLOW count too.
      any = true;
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    return any;  // EAGAIN: nothing more for now
  }
}

}  // namespace brismont::fs
