// SPDX-License-Identifier: MIT
#include "ui/start_options.hpp"

#include <array>
#include <cstdlib>
#include <string_view>

#include "core/version.hpp"
#include "ui/captions.hpp"

namespace brismont::ui {
namespace {

// The first flag is true for exactly those options that help_text() lists with a value. That text
// is written by hand, so an option added here needs its entry there too.
constexpr std::array kQtOptions = {
    ToolkitOption{"-platform", true, false},
    ToolkitOption{"-platformpluginpath", true, false},
    ToolkitOption{"-platformtheme", true, false},
    ToolkitOption{"-plugin", true, false},
    ToolkitOption{"-style", true, true},
    ToolkitOption{"-stylesheet", true, true},
    ToolkitOption{"-reverse", false, false},
    ToolkitOption{"-widgetcount", false, false},
    ToolkitOption{"-session", true, false},
    ToolkitOption{"-qwindowgeometry", true, false},
    ToolkitOption{"-qwindowtitle", true, false},
    ToolkitOption{"-qwindowicon", true, false},
    // Taken by Qt only when it draws on X11.
    ToolkitOption{"-display", true, false},
    ToolkitOption{"-geometry", true, false},
    ToolkitOption{"-title", true, false},
    ToolkitOption{"-icon", true, false},
    ToolkitOption{"-name", true, false},
    ToolkitOption{"-visual", true, false},
    ToolkitOption{"-nograb", false, false},
    ToolkitOption{"-dograb", false, false},
};

// The value of Qt's option `name` ("-platform"), the last one given winning as in Qt; empty when
// not given.
std::string option_value(const std::vector<std::string>& args, std::string_view name) {
  std::string value;
  // The bound leaves out the last argument: a name standing there has no value after it and counts
  // as not given.
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    std::string_view arg = args[i];
    // Both spellings match, "--platform" being cut to "-platform" before the comparison.
    if (arg.starts_with("--")) arg.remove_prefix(1);
    // Stepping over the value keeps it from being read as a name itself. The loop runs on, so
    // "-platform xcb --platform wayland" gives "wayland".
    if (arg == name) value = args[++i];
  }
  return value;
}

// An unset variable and an empty one both come back as an empty string, which the caller treats as
// not set.
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

// The span views a constant array that lasts as long as the program, so callers may keep it.
std::span<const ToolkitOption> qt_options() { return kQtOptions; }

std::string help_text() {
  return "Usage: brismont [OPTION...] [FILE...]\n"
         "Rename many files of one folder in one go.\n"
         "\n"
         "Each FILE, a path or a file:// URI, goes into the rename list as the file chooser's\n"
         "\"OK\" puts it there, in the order given; all of them must lie in one folder. A link\n"
         "to a file counts as a file. A single folder given alone opens the file chooser at it.\n"
         "\n"
         "Options:\n"
         "  -h, --help     show this help and exit\n"
         "      --version  show the version and exit\n"
         "      --         end of the options: every later argument is a FILE\n"
         "\n"
         "Qt's own options, given before any \"--\", go on to Qt:\n"
         "  -platform NAME, -platformpluginpath PATH, -platformtheme NAME, -plugin NAME,\n"
         "  -style NAME, -stylesheet FILE, -reverse, -widgetcount, -session ID,\n"
         "  -qwindowgeometry GEOMETRY, -qwindowtitle TITLE, -qwindowicon FILE,\n"
         "  and on X11 -display DISPLAY, -geometry GEOMETRY, -title TITLE, -icon FILE,\n"
         "  -name NAME, -visual ID, -nograb, -dograb.\n"
         "-style is taken but changes nothing: the windows keep the style they are drawn for.\n";
}

std::string version_text() {
  return std::string("brismont ") + kVersion + "\n";
}

// Builds the message from the same sources Qt chooses its display by: an option first, then the
// environment. With no platform named, WAYLAND_DISPLAY=wayland-1 and DISPLAY=:0 give: brismont:
// cannot open the Wayland display "wayland-1" nor the X display ":0". Unlike version_text(), it
// ends without a newline.
std::string no_display_text(const std::vector<std::string>& toolkit_args) {
  std::string platform = option_value(toolkit_args, "-platform");
  if (platform.empty()) platform = environment("QT_QPA_PLATFORM");
  // A platform's own options follow its name after a colon ("xcb:option").
  const std::string kind = platform.substr(0, platform.find(':'));
  std::string x_display = option_value(toolkit_args, "-display");
  if (x_display.empty()) x_display = environment("DISPLAY");
  std::string wayland_display = environment("WAYLAND_DISPLAY");
  // Worded to follow both "cannot open" and "nor".
  const std::string x_named =
      x_display.empty() ? "an X display (DISPLAY is not set)" : "the X display " + quoted(x_display);
  // The fallback "wayland-0" is the name Wayland clients try when WAYLAND_DISPLAY is unset; it
  // shows only when a Wayland platform was asked for by name.
  const std::string wayland_named = "the Wayland display " +
                                    quoted(wayland_display.empty() ? "wayland-0" : wayland_display);
  const std::string start = "brismont: cannot open ";
  // Compared without the platform's own options, so "xcb:option" still names the X display.
  if (kind == "xcb") return start + x_named;
  if (kind == "wayland" || kind == "wayland-egl") return start + wayland_named;
  // Any other platform is quoted whole, options included, as no display variable is known to
  // matter to it.
  if (!kind.empty()) return start + "a display through the Qt platform " + quoted(platform);
  // Left to Qt, it tries Wayland where the session names a Wayland display, then X.
  if (!wayland_display.empty()) return start + wayland_named + " nor " + x_named;
  // Must come after the Wayland case: only here are both displays known to be unnamed.
  if (x_display.empty()) return start + "a display: neither DISPLAY nor WAYLAND_DISPLAY is set";
  return start + x_named;
}

}  // namespace brismont::ui
