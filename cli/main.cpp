// SPDX-License-Identifier: MIT
// brismont-cli: the rename core from the command line, for scripts and long runs.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "cli/commands.hpp"
#include "cli/options.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h" || args[0] == "help")) {
    std::fputs(brismont::cli::usage_text(), stdout);
    return 0;
  }
  try {
    return brismont::cli::run_command(brismont::cli::parse_options(args));
  } catch (const brismont::cli::UsageError& e) {
    std::fprintf(stderr, "brismont-cli: %s\nTry 'brismont-cli --help'.\n", e.what());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "brismont-cli: %s\n", e.what());
  }
  return 2;
}
