// SPDX-License-Identifier: MIT
#pragma once

#include <span>
#include <string>
#include <vector>

#include "core/command_line.hpp"

namespace brismont::ui {

/// Qt's own command-line options that the program passes on to Qt (those of Qt 6.4's
/// application objects and of its X11 platform).
std::span<const ToolkitOption> qt_options();

/// The text of --help.
std::string help_text();

/// The text of --version.
std::string version_text();

/// The one line (without its line break) that says no display could be opened, naming the one
/// Qt was asked for: by `-platform` among Qt's options, else QT_QPA_PLATFORM, else the X
/// display (`-display`, else DISPLAY) and the Wayland one (WAYLAND_DISPLAY) that Qt tries.
std::string no_display_text(const std::vector<std::string>& toolkit_args);

}  // namespace brismont::ui
