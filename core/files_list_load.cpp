// SPDX-License-Identifier: MIT
#include "core/files_list_load.hpp"

#include "core/case_fold.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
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
  return compare_ignoring_case(fs::extension(path), ".txt") == 0 ? LoadedKind::list : LoadedKind::undo;
}

LoadedKind load_files_list(Workspace& workspace, const std::string& path) {
  if (kind_of_file(path) == LoadedKind::list) {
    // Read in full before any row changes, so a failure leaves the list as it was.
    workspace.list.assign(read_list_lines(fs::read_file(path, "Cannot open file " + path)));
    return LoadedKind::list;
  }
  workspace.file_count = 0;
  workspace.list.clear();
  UndoText text = read_undo_file(fs::read_file(path, "Failed to Load Stream"));
  // Joined files cannot be told apart: the second one's folder line would be a row and shift
  // every pair after it, and which run to turn back first is not known.
  if (text.second_document) throw Error("Failed to Load Stream");
  PackedLines& lines = text.lines;
  // Turning back the latest rename first restores any run, chains, swaps and cycles included.
  if (text.run_order) reverse_pairs(lines);
  workspace.folder = lines.empty() ? std::string() : std::string(lines[0]);
  workspace.folder_chosen = true;
  const std::size_t n = lines.size();
  if (n > 1) lines.erase(0);
  else lines.clear();
  workspace.list.assign(std::move(lines));
  workspace.file_count = n == 0 ? 0 : (n - 1) / 2;
  workspace.renamed_count = 0;
  return LoadedKind::undo;
}

}  // namespace brismont
