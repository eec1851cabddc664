// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>

#include "core/rename_list.hpp"

namespace brismont {

/// The working state the main window shows: the rename list, its folder and the two counts.
struct Workspace {
  RenameList list;
  std::string folder;  ///< the folder of the listed files; a row's full path is folder + row
  bool folder_chosen = false;     ///< false until a fill or an undo-file load set the folder
  std::size_t file_count = 0;     ///< pairs the last fill or undo-file load produced
  std::size_t renamed_count = 0;  ///< files renamed by the current or the last run
};

}  // namespace brismont
