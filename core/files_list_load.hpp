// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "core/rename_list.hpp"

namespace brismont {

/// What a loaded file was taken for.
enum class LoadedKind {
  list,  ///< a list file: its lines replaced the rows; folder and counts unchanged
  undo,  ///< an undo file: it replaced the rows, the folder and both counts
};

/// The kind a file is loaded as: a list file exactly when its extension is ".txt" ignoring case.
LoadedKind kind_of_file(const std::string& path);

/// "Load files list...": loads a list file or an undo file into the workspace. Throws
/// brismont::Error "Cannot open file <path>", or "Failed to Load Stream" for an undo file that
/// opens but cannot be read or that holds undo files joined end to end; an undo file's failure
/// leaves the rows cleared and the file count 0.
LoadedKind load_files_list(Workspace& workspace, const std::string& path);

}  // namespace brismont
