// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace brismont::cli {

/// Bad usage: the message is printed with the usage hint and the command exits with 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The parsed command line of one command.
struct Options {
  std::string command;
  std::vector<std::string> operands;
  bool json = false;
  bool yes = false;
  bool dry_run = false;
  std::optional<std::string> folder;
  std::optional<std::string> undo;
  std::optional<std::string> mask;
};

/// Parses the arguments after the program name; throws UsageError for anything the command does
/// not take. "--" ends the options, so a file may be named "--json".
Options parse_options(const std::vector<std::string>& args);

/// True when the arguments ask for the help text: "help" as the command, or --help or -h anywhere
/// before a "--".
bool asks_for_help(const std::vector<std::string>& args);

/// The text of --help.
const char* usage_text();

}  // namespace brismont::cli
