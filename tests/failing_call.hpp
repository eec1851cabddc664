// SPDX-License-Identifier: MIT
#pragma once

#include "core/fs_faults.hpp"

namespace brismont::test {

/// Makes one kind of call of the file-system layer fail while it lives (see fs::fail_call).
class FailingCall {
 public:
  FailingCall(fs::Call call, int error_number, unsigned successes = 0) {
    fs::fail_call(call, error_number, successes);
  }
  ~FailingCall() { fs::clear_failures(); }
  FailingCall(const FailingCall&) = delete;
  FailingCall& operator=(const FailingCall&) = delete;
};

}  // namespace brismont::test
