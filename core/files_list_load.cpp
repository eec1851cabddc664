// SPDX-License-Identifier: MIT
#include "core/files_list_load.hpp"

#include "core/case_fold.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/new_name.hpp"
#include "core/pair_chains.hpp"
#include "core/rtf_reader.hpp"
#include "core/text_lines.hpp"

namespace brismont {

namespace {
// Reverses the order of the whole pairs after the folder line; a line left over stays last.
void reverse_pairs(PackedLines& lines) {
  const std::size_t pairs = lines.empty() ? 0 : (lines.size() - 1) / 2;
  for (std::size_t i = 0, j = pairs; i + 1 < j; ++i, --j) {
    lines.swap_lines(1 + 2 * i, 1 + 2 * (j - 1));
    lines.swap_lines(2 + 2 * i, 2 + 2 * (j - 1));
  }
}
}  // namespace

LoadedKind kind_of_file(const std::string& path) {
  return compare_ignoring_case(fs::extension(path), ".txt") == 0 ? LoadedKind::list
                                                                 : LoadedKind::undo;
}

std::string warning_text(const LoadWarning& warning) {
  switch (warning.kind) {
    case LoadWarning::Kind::chain_in_file_order:
      return "the undo file does not say in which order its renames were made, so its pairs are "
             "taken as they stand; \"" +
             warning.name +
             "\" is the new name of one pair and the current name of a later one, so renaming "
             "may leave files under the wrong names: check the list before renaming";
    case LoadWarning::Kind::chain_in_run_order:
      return "the undo file says its renames stand in the order they were made, so its pairs are "
             "taken latest first; yet \"" +
             warning.name +
             "\" is the new name of one pair and the current name of a later one, so renaming "
             "may leave files under the wrong names: check the list before renaming";
  }
  return {};
}

LoadedKind load_files_list(Workspace& workspace, const std::string& path) {
  return load_files_list_reporting(workspace, path).kind;
}

LoadReport load_files_list_reporting(Workspace& workspace, const std::string& path) {
  LoadReport report;
  if (kind_of_file(path) == LoadedKind::list) {
    // Read in full before any row changes, so a failure leaves the list as it was.
    workspace.list.assign(read_list_lines(fs::read_file(path, "Cannot open file " + path)));
    return report;
  }
  report.kind = LoadedKind::undo;
  workspace.file_count = 0;
  workspace.list.clear();
  UndoText text = read_undo_file(fs::read_file(path, "Failed to Load Stream"));
  // Joined files cannot be told apart: the second one's folder line would be a row and shift
  // every pair after it, and which run to turn back first is not known.
  if (text.second_document) throw Error("Failed to Load Stream");
  PackedLines& lines = text.lines;
  // Turning back the latest rename first restores any run, chains, swaps and cycles included.
  if (text.run_order) {
    reverse_pairs(lines);
    report.order = PairOrder::run;
  }
  workspace.folder = lines.empty() ? std::string() : std::string(lines[0]);
  workspace.folder_chosen = true;
  const std::size_t n = lines.size();
  if (n > 1)
    lines.erase(0);
  else
    lines.clear();
  workspace.list.assign(std::move(lines));
  workspace.file_count = n == 0 ? 0 : (n - 1) / 2;
  workspace.renamed_count = 0;
  // Whatever the mark says, the pairs are checked in the order they will be run: a marked file
  // whose pairs were moved by hand chains as an unmarked one may. In run order a pair may make
  // the file a later pair moves on (a swap through a free name): a chain counts there only where
  // its name is taken in the folder now.
  const std::string& folder = workspace.folder;
  const auto taken_now = [&](const std::string& name) { return fs::file_exists(folder + name); };
  const std::function<bool(const std::string&)> taken =
      report.order == PairOrder::run ? std::function<bool(const std::string&)>(taken_now) : nullptr;
  if (const auto k = first_pair_chained_ahead(workspace.list, folder, taken))
    report.warning = LoadWarning{
        report.order == PairOrder::run ? LoadWarning::Kind::chain_in_run_order
                                       : LoadWarning::Kind::chain_in_file_order,
        new_name_of(workspace.list.source(*k), workspace.list.target(*k), fs::row_prefix(folder))};
  return report;
}

}  // namespace brismont
