// SPDX-License-Identifier: MIT
#include "ui/start_options.hpp"

#include <array>

#include "core/version.hpp"
#include "ui/captions.hpp"

namespace brismont::ui {
namespace {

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

}  // namespace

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

}  // namespace brismont::ui
