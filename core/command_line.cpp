// SPDX-License-Identifier: MIT
#include "core/command_line.hpp"

namespace brismont {
namespace {

// The toolkit takes "--style" for "-style", as it does itself.
std::string_view one_dash(std::string_view arg) {
  if (arg.size() > 2 && arg.starts_with("--")) arg.remove_prefix(1);
  return arg;
}

// Starts from a fresh CommandLine, so files and options gathered before the error are not handed
// on.
CommandLine bad_usage(std::string error) {
  CommandLine line;
  line.action = CommandLine::Action::bad_usage;
  line.error = std::move(error);
  return line;
}

}  // namespace

// The first word that settles the matter wins: --help before an unknown option gives help, after
// it the error.
CommandLine parse_command_line(const std::vector<std::string>& args,
                               std::span<const ToolkitOption> toolkit) {
  CommandLine line;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      line.files.insert(line.files.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                        args.end());
      break;
    }
    // A lone "-" and an empty word count as files.
    if (arg.size() < 2 || arg[0] != '-') {
      line.files.push_back(arg);
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      line.action = CommandLine::Action::help;
      return line;
    }
    if (arg == "--version") {
      line.action = CommandLine::Action::version;
      return line;
    }
    const std::string_view option = one_dash(arg);
    bool known = false;
    for (const ToolkitOption& t : toolkit) {
      if (option == t.name) {
        known = true;
        // Kept as typed, with both dashes if it had them; the shortened form serves only for the
        // comparison.
        line.toolkit_args.push_back(arg);
        if (t.takes_value) {
          if (i + 1 == args.size()) return bad_usage("option " + arg + " needs a value");
          line.toolkit_args.push_back(args[++i]);
        }
        break;
      }
      // The name must be followed directly by '=', so a longer option that merely begins with the
      // same letters does not match. The size is tested first, which keeps the index in range.
      if (t.joined_value && option.size() > t.name.size() && option.starts_with(t.name) &&
          option[t.name.size()] == '=') {
        known = true;
        line.toolkit_args.push_back(arg);
        break;
      }
    }
    if (!known) return bad_usage("unknown option " + arg);
  }
  return line;
}

}  // namespace brismont
