// SPDX-License-Identifier: MIT
#include "cli/options.hpp"

#include <algorithm>
#include <map>

namespace brismont::cli {

namespace {

// Turns the arguments after the program name into an Options, driven by a table that gives for
// each command its flags, its valued options and its exact operand count. parse_options looks the
// command up first and checks the later arguments against that shape, so "--yes" passes for "run"
// and is refused for "ls". The table only decides what is accepted: a new option also needs its
// branch in parse_options to be stored.
struct CommandShape {
  std::vector<std::string> flags;   // options without a value
  std::vector<std::string> valued;  // options taking the next argument
  std::size_t operands;
};

const std::map<std::string, CommandShape>& shapes() {
  // Built once and shared by later calls, so the iterators that parse_options takes from separate
  // calls belong to one map and may be compared.
  static const std::map<std::string, CommandShape> table = {
      {"show", {{"--json"}, {}, 1}},
      {"run", {{"--json", "--yes", "--dry-run"}, {"--folder", "--undo"}, 1}},
      {"mask", {{}, {}, 2}},
      {"ls", {{}, {"--mask"}, 1}},
  };
  return table;
}

bool has(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

Options parse_options(const std::vector<std::string>& args) {
  if (args.empty()) throw UsageError("no command given");
  Options options;
  options.command = args[0];
  const auto shape = shapes().find(options.command);
  if (shape == shapes().end()) throw UsageError("unknown command '" + options.command + "'");
  bool operands_only = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An empty argument and a lone "-" are shorter than two characters and so count as operands.
    if (operands_only || arg.size() < 2 || arg[0] != '-') {
      options.operands.push_back(arg);
    } else if (arg == "--") {
      operands_only = true;
    } else if (has(shape->second.flags, arg)) {
      if (arg == "--json") options.json = true;
      if (arg == "--yes") options.yes = true;
      if (arg == "--dry-run") options.dry_run = true;
    } else if (has(shape->second.valued, arg)) {
      if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
      // Taken as it stands, even with a leading dash: in "run --undo --yes a.txt" the undo file is
      // "--yes" and the flag stays unset.
      const std::string& value = args[++i];
      // The mask is the fallback, so a new valued option without a test of its own here would land
      // in it.
      std::optional<std::string>& slot = arg == "--folder" ? options.folder
                                         : arg == "--undo" ? options.undo
                                                           : options.mask;
      // An empty value fills the slot too, so a second one is still refused; repeated flags are
      // harmless.
      if (slot) throw UsageError(arg + " given twice");
      slot = value;
    } else {
      throw UsageError("'" + options.command + "' does not take " + arg);
    }
  }
  // Checked after the loop, as options and operands may be mixed. The commands index the operands
  // without a check of their own and rely on this count.
  if (options.operands.size() != shape->second.operands)
    throw UsageError("'" + options.command + "' takes " + std::to_string(shape->second.operands) +
                     (shape->second.operands == 1 ? " operand" : " operands"));
  return options;
}

// Knows nothing of valued options, so "run --undo --help" asks for help.
bool asks_for_help(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == "--") return false;
    if (arg == "--help" || arg == "-h") return true;
  }
  return !args.empty() && args[0] == "help";
}

const char* usage_text() {
  return R"(Usage: brismont-cli COMMAND [OPTIONS] OPERANDS

brismont-cli --help, or COMMAND --help: this text.
brismont-cli --version: the version.

Commands:
  show [--json] FILE
      What loading FILE gives: a list file (*.txt) or an undo file (anything else),
      its folder, every row in order and the file count; --json also gives the
      order the pairs were taken in ("run": latest rename first, or "file").
  run [--folder DIR] [--undo FILE] [--yes] [--dry-run] [--json] LISTFILE
      Loads LISTFILE as 'show' does and renames every pair inside the folder: the
      undo file's folder line, or DIR (required for a list file; it overrides an
      undo file's folder). Nothing is ever overwritten.
        --undo FILE  write an undo file that turns the run back
        --yes        rename without the undo file when it was made but is gone at once
                     (an undo file that cannot be created always ends the run
                     before any rename)
        --dry-run    show what the run would give, touching nothing
        --json       print the result lists as one JSON object
      Exit status: 0 when every pair was renamed, 1 when some were not.
  mask MASK COUNT
      The COUNT names a fill from MASK writes (IMG_001, IMG_002, ...).
  ls [--mask MASK] DIR
      The files of DIR matching MASK (default "*.*"; patterns split at ';'),
      sorted ignoring case, one a line.

Exit status 2: bad usage, or an error that stopped the command.
)";
}

}  // namespace brismont::cli
