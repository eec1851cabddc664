// SPDX-License-Identifier: MIT
#pragma once

namespace brismont {

/// The version both programs give (the window's title, --version); debian/changelog carries the
/// same, and tools/check-package.sh checks that they agree.
inline constexpr const char* kVersion = "2.0e";

}  // namespace brismont
