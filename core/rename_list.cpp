// SPDX-License-Identifier: MIT
#include "core/rename_list.hpp"

#include "core/error.hpp"
#include "core/fs.hpp"

namespace brismont {

void RenameList::write_row(std::size_t i, std::string_view row) {
  if (i < rows_.size()) {
    rows_.replace(i, row);
  } else if (i == rows_.size()) {
    rows_.push_back(row);
  } else {
    throw Error("Unable to insert a line");
  }
}

void fill_from_chosen(Workspace& workspace, const std::vector<ChooserEntry>& entries,
                      const std::string& selected_path, bool duplicate_names) {
  workspace.list.clear();
  workspace.file_count = 0;
  workspace.folder = std::string(fs::folder_part(selected_path));
  workspace.folder_chosen = true;
  for (const ChooserEntry& entry : entries) {
    if (!entry.checked) continue;
    workspace.list.append(entry.name);
    workspace.list.append(duplicate_names ? std::string_view(entry.name) : std::string_view());
    ++workspace.file_count;
  }
  workspace.renamed_count = 0;
}

}  // namespace brismont
