// SPDX-License-Identifier: MIT
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brismont {

/// One option of the window toolkit that the program passes on to it untouched.
struct ToolkitOption {
  std::string_view name;      ///< with one dash, "-style"; "--style" names the same option
  bool takes_value = false;   ///< the next argument is its value
  bool joined_value = false;  ///< may also be written "-style=VALUE"
};

/// What the program's command line asks for.
struct CommandLine {
  enum class Action { start, help, version, bad_usage };
  Action action = Action::start;
  std::vector<std::string> toolkit_args;  ///< the toolkit's options with their values, in order
  std::vector<std::string> files;         ///< the FILE operands, bytes as given
  std::string error;                      ///< why the usage is bad (for bad_usage)
};

/// Sorts the arguments after the program's name into the program's own options (--help, -h,
/// --version), the toolkit's options and the FILE operands. "--" ends the options: everything
/// after it is a file, also a name that starts with a dash. Any other argument that starts with
/// a dash (a lone "-" excepted) is bad usage; so is a toolkit option lacking its value.
CommandLine parse_command_line(const std::vector<std::string>& args,
                               std::span<const ToolkitOption> toolkit);

}  // namespace brismont
