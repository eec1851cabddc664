// SPDX-License-Identifier: MIT
#include "cli/commands.hpp"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "cli/progress_bar.hpp"
#include "core/error.hpp"
#include "core/files_list_load.hpp"
#include "core/folder_listing.hpp"
#include "core/fs.hpp"
#include "core/new_name.hpp"
#include "core/number_mask.hpp"
#include "core/rename_run.hpp"

namespace brismont::cli {

namespace {

using nlohmann::json;

void print_line(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
}

// Rows are bytes; JSON strings are UTF-8, so invalid bytes become U+FFFD on output.
void print_json(const json& value) {
  print_line(value.dump(2, ' ', false, json::error_handler_t::replace));
}

template <class Rows>
json rows_json(const Rows& rows) {
  json out = json::array();
  for (const std::string_view row : rows) out.push_back(std::string(row));
  return out;
}

// Loads the file as "Load files list..." does; a warning of the load goes to standard error,
// so that the output stays as it is.
LoadReport load(Workspace& ws, const std::string& path) {
  LoadReport report = load_files_list_reporting(ws, path);
  if (report.warning)
    std::fprintf(stderr, "brismont-cli: warning: %s\n", warning_text(*report.warning).c_str());
  return report;
}

int show(const Options& options) {
  Workspace ws;
  const LoadReport report = load(ws, options.operands[0]);
  const bool undo = report.kind == LoadedKind::undo;
  if (options.json) {
    print_json({{"kind", undo ? "undo" : "list"},
                {"folder", undo ? json(ws.folder) : json(nullptr)},
                {"rows", rows_json(ws.list.rows())},
                {"file_count", undo ? json(ws.file_count) : json(nullptr)},
                {"order", report.order == PairOrder::run ? "run" : "file"}});
    return 0;
  }
  print_line(undo ? "kind: undo" : "kind: list");
  if (undo) {
    print_line("folder: " + ws.folder);
    print_line("file count: " + std::to_string(ws.file_count));
  }
  print_line("rows: " + std::to_string(ws.list.row_count()));
  for (const std::string_view row : ws.list.rows()) print_line(row);
  return 0;
}

// True when both paths name one existing file (or are the same text).
bool same_file(const std::string& a, const std::string& b) {
  return a == b || fs::same_entry(a, b);
}

// The window's questions answered from the command line, progress on the terminal.
class CommandObserver final : public RunObserver {
 public:
  CommandObserver(std::optional<std::string> undo, bool yes) : undo_(std::move(undo)), yes_(yes) {}
  std::optional<std::string> choose_undo_file() override { return undo_; }
  bool continue_without_undo(UndoQuestion) override {
    if (yes_) {
      std::fprintf(stderr, "brismont-cli: the undo file could not be made; renaming without it\n");
      return true;
    }
    refused_ = true;
    return false;
  }
  void progress_changed(int position) override { bar_.show(position, renamed_); }
  void renamed_count_changed(std::size_t n) override { renamed_ = n; }
  void reread_chooser() override { bar_.finish(); }
  bool refused() const { return refused_; }

 private:
  std::optional<std::string> undo_;
  bool yes_;
  bool refused_ = false;
  std::size_t renamed_ = 0;
  ProgressBar bar_{stderr};
};

// A list of 100,000 rows is built in one buffer and written in one go.
void print_list(const char* title, const SortedRows& list, bool with_reasons) {
  std::string out = std::string(title) + ": " + std::to_string(list.size()) + "\n";
  for (const SortedRows::Entry& e : list.entries()) {
    out.append("  ").append(e.row);
    if (with_reasons) out.append("\t(").append(e.reason).append(")");
    out += '\n';
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
}

// The four result lists as they stand, also after a run ended by an error (`error` is then its
// message, which the JSON carries too).
void print_results(const Options& options, const ResultLists& results, std::size_t renamed_count,
                   const char* error) {
  if (options.json) {
    json reasons = json::array();
    for (const SortedRows::Entry& e : results.cannot_rename.entries()) reasons.push_back(e.reason);
    json out = {{"handled", rows_json(results.handled.rows())},
                {"renamed", rows_json(results.renamed.rows())},
                {"not_found", rows_json(results.not_found.rows())},
                {"cannot_rename", rows_json(results.cannot_rename.rows())},
                {"cannot_rename_reasons", reasons},
                {"renamed_count", renamed_count},
                {"forecast", options.dry_run}};
    if (error) out["error"] = error;
    print_json(out);
    return;
  }
  if (options.dry_run) print_line("Dry run: nothing was renamed.");
  print_list("Files for renaming", results.handled, false);
  print_list("Renamed files", results.renamed, false);
  print_list("Files do not exist", results.not_found, false);
  print_list("Can not to rename", results.cannot_rename, true);
}

int run(const Options& options) {
  const std::string& list_file = options.operands[0];
  if (options.undo && same_file(*options.undo, list_file))
    throw UsageError("the undo file must not be the list file itself");
  Workspace ws;
  const LoadedKind kind = load(ws, list_file).kind;
  if (options.folder) {
    // An empty folder would make every row a path of its own, from anywhere.
    if (options.folder->empty()) throw UsageError("--folder needs a folder, not an empty text");
    ws.folder = fs::with_separator(*options.folder);
  } else if (kind == LoadedKind::list) {
    throw UsageError("a list file needs --folder DIR");
  } else if (ws.folder.empty()) {
    throw Error("the undo file names no folder; give one with --folder DIR");
  }
  // A folder that is not there would send every pair to "Files do not exist". A folder line
  // without its final separator glues its last part to every row: the rows' entries lie in the
  // folder above it, and the run takes the line as the window does.
  const std::string rows_folder = fs::folder_of_rows(ws.folder);
  if (const int error = fs::folder_error(rows_folder)) throw cannot_open_folder(rows_folder, error);

  ResultLists results;
  CommandObserver observer(options.undo, options.yes);
  // The forecast renames nothing, so its count is that of the pairs it would rename.
  const auto renamed_count = [&] {
    return options.dry_run ? results.renamed.size() : ws.renamed_count;
  };
  try {
    // A dry run asks the same questions and meets the same errors as the run, undo file included.
    if (options.dry_run) {
      forecast_renaming(ws, options.undo.has_value(), observer, results);
    } else {
      begin_renaming(ws, options.undo.has_value(), observer, results);
    }
  } catch (const Error& e) {
    // What was done until the error is shown beside it.
    print_results(options, results, renamed_count(), e.what());
    throw;
  }
  if (observer.refused()) {
    std::fprintf(stderr,
                 "brismont-cli: the undo file %s could not be made; nothing renamed "
                 "(--yes renames without it)\n",
                 options.undo->c_str());
    return 2;
  }
  print_results(options, results, renamed_count(), nullptr);
  return results.renamed_total == results.handled_total ? 0 : 1;
}

int mask(const Options& options) {
  const std::string& count_text = options.operands[1];
  std::uint64_t count = 0;
  const auto [end, error] =
      std::from_chars(count_text.data(), count_text.data() + count_text.size(), count);
  if (error != std::errc() || end != count_text.data() + count_text.size())
    throw UsageError("COUNT must be a whole number, not '" + count_text + "'");
  if (count > (std::uint64_t{1} << 62)) throw UsageError("COUNT is too large");
  const NumberMask mask = NumberMask::split(options.operands[0]);
  if (mask.digit_run.empty())
    throw UsageError("MASK '" + options.operands[0] + "' has no number at its end (IMG_001, say)");
  const std::int64_t start = mask.start_number();  // the system's error for a bad digit run
  for (std::uint64_t k = 0; k < count; ++k)
    print_line(mask.numbered_name(start + static_cast<std::int64_t>(k)));
  return 0;
}

int ls(const Options& options) {
  const std::string folder = fs::with_separator(options.operands[0]);
  for (const std::string& name : list_folder(folder, options.mask.value_or("*.*")))
    print_line(name);
  return 0;
}

}  // namespace

int run_command(const Options& options) {
  if (options.command == "show") return show(options);
  if (options.command == "run") return run(options);
  if (options.command == "mask") return mask(options);
  return ls(options);
}

}  // namespace brismont::cli
