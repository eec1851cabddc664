// SPDX-License-Identifier: MIT
// brismont-cli: the rename core from the command line, for scripts and long runs.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "cli/commands.hpp"
#include "cli/options.hpp"
#include "core/version.hpp"

namespace {

// Output that did not reach standard output (a full disk, /dev/full) is an error, not success.
int flushed(int status) {
  // errno still holds the failed write's error when the failure came before this flush.
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
  std::fprintf(stderr, "brismont-cli: cannot write standard output: %s\n",
               std::strerror(errno != 0 ? errno : EIO));
  return 2;
}

int run(const std::vector<std::string>& args) {
  if (args.size() == 1 && args[0] == "--version") {
    std::printf("brismont-cli %s\n", brismont::kVersion);
    return 0;
  }
  if (brismont::cli::asks_for_help(args)) {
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

}  // namespace

int main(int argc, char** argv) {
  return flushed(run(std::vector<std::string>(argv + 1, argv + argc)));
}
