// SPDX-License-Identifier: MIT
#pragma once

#include <span>
#include <string>

#include "core/command_line.hpp"

namespace brismont::ui {

/// Qt's own command-line options that the program passes on to Qt (those of Qt 6.4's
/// application objects and of its X11 platform).
std::span<const ToolkitOption> qt_options();

/// The text of --help.
std::string help_text();

/// The text of --version.
std::string version_text();

}  // namespace brismont::ui
