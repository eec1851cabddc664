// SPDX-License-Identifier: MIT
#pragma once

#include "cli/options.hpp"

namespace brismont::cli {

/// Runs one parsed command; returns the exit status. Throws brismont::Error or UsageError.
int run_command(const Options& options);

}  // namespace brismont::cli
