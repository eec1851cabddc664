// SPDX-License-Identifier: MIT
#include "core/command_line.hpp"

#include <gtest/gtest.h>

namespace brismont {
namespace {

using Args = std::vector<std::string>;
using Action = CommandLine::Action;

// Checks how the program's arguments are split into its own options, options meant for the toolkit
// and files to open, and which argument a usage error names. Both tests parse against this small
// table, so they don't depend on a real toolkit's options. The first flag says that the option
// takes the next argument as its value, the second that the value may also be joined with "=":
// "-style=fusion" is accepted, "-platform=xcb" is not.
constexpr ToolkitOption kToolkit[] = {
    {"-platform", true, false}, {"-style", true, true}, {"-reverse", false, false}};

// Toolkit options are passed on exactly as typed, with one dash or two, and their values go with
// them. From "-platform xcb a -reverse" the toolkit gets three arguments and "a" is left as the
// only file.
TEST(CommandLine, SortsOwnOptionsToolkitOptionsAndFiles) {
  struct Case {
    const char* name;
    Args args;
    Action action;
    Args toolkit;
    Args files;
  };
  // clang-format off
  const Case cases[] = {
      {"nothing", {}, Action::start, {}, {}},
      {"files-in-order", {"b.jpg", "/p/a.jpg", "file:///p/c.jpg"}, Action::start, {},
       {"b.jpg", "/p/a.jpg", "file:///p/c.jpg"}},
      {"toolkit-with-value", {"-platform", "xcb", "a", "-reverse"}, Action::start,
       {"-platform", "xcb", "-reverse"}, {"a"}},
      {"toolkit-two-dashes", {"--style", "fusion"}, Action::start, {"--style", "fusion"}, {}},
      {"toolkit-joined-value", {"-style=fusion", "a"}, Action::start, {"-style=fusion"}, {"a"}},
      // A value is taken as it stands, also one that looks like an option.
      {"value-like-option", {"-style", "--help"}, Action::start, {"-style", "--help"}, {}},
      {"help-wins-over-later-arguments", {"a", "--help", "--frob"}, Action::help, {}, {}},
      {"help-short", {"-h"}, Action::help, {}, {}},
      {"version", {"--version", "a"}, Action::version, {}, {}},
      {"double-dash-ends-options", {"--", "--help", "-platform", "-"}, Action::start, {},
       {"--help", "-platform", "-"}},
      {"lone-dash-is-a-file", {"-"}, Action::start, {}, {"-"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandLine line = parse_command_line(c.args, kToolkit);
    EXPECT_EQ(line.action, c.action);
    // For help and version only the action is checked, so the empty lists in those rows are no
    // expectation.
    if (c.action != Action::start) continue;
    EXPECT_EQ(line.toolkit_args, c.toolkit);
    EXPECT_EQ(line.files, c.files);
  }
}

// Arguments are judged from left to right and the first that decides wins: "--frob --help" is an
// error here, while "a --help --frob" above asks for help. An option that needs a value and stands
// last has none to take, which is an error of its own.
TEST(CommandLine, BadUsageNamesTheArgument) {
  struct Case {
    const char* name;
    Args args;
    const char* error;
  };
  // clang-format off
  const Case cases[] = {
      {"unknown-long", {"a", "--frob"}, "unknown option --frob"},
      {"unknown-short", {"-x"}, "unknown option -x"},
      {"own-option-with-value", {"--help=yes"}, "unknown option --help=yes"},
      {"joined-value-not-taken", {"-platform=xcb"}, "unknown option -platform=xcb"},
      {"toolkit-prefix-only", {"-styles"}, "unknown option -styles"},
      {"missing-value", {"a", "-platform"}, "option -platform needs a value"},
      {"unknown-before-help", {"--frob", "--help"}, "unknown option --frob"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandLine line = parse_command_line(c.args, kToolkit);
    EXPECT_EQ(line.action, Action::bad_usage);
    EXPECT_EQ(line.error, c.error);
  }
}

}  // namespace
}  // namespace brismont
