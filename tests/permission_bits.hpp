// SPDX-License-Identifier: MIT
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>

namespace brismont::test {

/// While it lives, the calling thread meets the permission bits of files and folders as an
/// ordinary user does, also when the tests run as root: the capabilities that pass them by are
/// taken from the thread's effective set and given back at the end. The thread keeps its user,
/// so the files the test made stay its own.
class PermissionBitsCount {
 public:
  PermissionBitsCount() {
    if (::syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    lowered[0].effective &= ~(1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH);
    lowered[0].permitted = saved_[0].permitted;
    active_ = ::syscall(SYS_capset, &header_, lowered) == 0;
  }
  ~PermissionBitsCount() {
    if (active_ && ::syscall(SYS_capset, &header_, saved_) != 0) std::abort();
  }
  PermissionBitsCount(const PermissionBitsCount&) = delete;
  PermissionBitsCount& operator=(const PermissionBitsCount&) = delete;

  /// False when the capabilities could not be lowered: permissions then may not count.
  bool active() const { return active_ || ::geteuid() != 0; }

 private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2]{};
  bool active_ = false;
};

}  // namespace brismont::test
