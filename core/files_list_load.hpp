// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

#include "core/workspace.hpp"

namespace brismont {

/// What a loaded file was taken for.
enum class LoadedKind {
  list,  ///< a list file: its lines replaced the rows; folder and counts unchanged
  undo,  ///< an undo file: it replaced the rows, the folder and both counts
};

/// The order the pairs of a loaded file were taken in.
enum class PairOrder {
  file,  ///< as the file gives them: a list file, or an undo file without the mark of run order
  run,   ///< an undo file marked as written in run order, its pairs turned to stand latest first
};

/// A warning left beside the rows of a load; the rows are loaded all the same.
struct LoadWarning {
  enum class Kind {
    /// An undo file taken in file order whose pairs chain: the new name of one pair is the
    /// current name of a later one, so the run may leave files under the wrong names. `name` is
    /// that name.
    chain_in_file_order,
    /// The same in an undo file marked as written in run order, its pairs taken latest first:
    /// its pairs no longer stand as the run wrote them (moved by hand, say).
    chain_in_run_order,
  };
  Kind kind = Kind::chain_in_file_order;
  std::string name;
};

/// The English text of a warning, as the companion command prints it.
std::string warning_text(const LoadWarning& warning);

/// What a load found beside the rows it loaded.
struct LoadReport {
  LoadedKind kind = LoadedKind::list;
  PairOrder order = PairOrder::file;
  std::optional<LoadWarning> warning;
};

/// The kind a file is loaded as: a list file exactly when its extension is ".txt" ignoring case.
LoadedKind kind_of_file(const std::string& path);

/// "Load files list...": loads a list file or an undo file into the workspace, telling the order
/// the pairs were taken in and any warning. Throws brismont::Error "Cannot open file <path>", or
/// "Failed to Load Stream" for an undo file that opens but cannot be read or that holds undo
/// files joined end to end; an undo file's failure leaves the rows cleared and the file count 0.
LoadReport load_files_list_reporting(Workspace& workspace, const std::string& path);

/// As load_files_list_reporting, telling only the kind. For tests and benchmarks, which need no
/// warning: the programs load through load_files_list_reporting.
LoadedKind load_files_list(Workspace& workspace, const std::string& path);

}  // namespace brismont
