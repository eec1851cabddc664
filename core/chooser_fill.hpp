// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "core/workspace.hpp"

namespace brismont {

/// One entry of the chooser's check list.
struct ChooserEntry {
  std::string name;  ///< file name without a folder
  bool checked = false;
};

/// Replaces the rename list, the folder and both counts with the checked chooser entries: each
/// checked name gives a source row and an empty target row (or the same name again with
/// `duplicate_names`). The folder is the folder part of the selected file's full path.
void fill_from_chosen(Workspace& workspace, const std::vector<ChooserEntry>& entries,
                      const std::string& selected_path, bool duplicate_names);

}  // namespace brismont
