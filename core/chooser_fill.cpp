// SPDX-License-Identifier: MIT
#include "core/chooser_fill.hpp"

#include "core/fs.hpp"

namespace brismont {

// Empties the workspace and refills it from the checked entries in their order, two rows a file:
// the source name, then its target right after.
void fill_from_chosen(Workspace& workspace, const std::vector<ChooserEntry>& entries,
                      const std::string& selected_path, bool duplicate_names) {
  workspace.list.clear();
  workspace.file_count = 0;
  workspace.folder = std::string(fs::folder_part(selected_path));
  workspace.folder_chosen = true;
  for (const ChooserEntry& entry : entries) {
    if (!entry.checked) continue;
    workspace.list.append(entry.name);
    // Appended even when empty, so that the rows stay paired.
    workspace.list.append(duplicate_names ? std::string_view(entry.name) : std::string_view());
    ++workspace.file_count;
  }
  workspace.renamed_count = 0;
}

}  // namespace brismont
