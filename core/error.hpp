// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>
#include <string>

namespace brismont {

/// The system's error: ends the command that raised it; its text is shown to the user as it stands.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace brismont
