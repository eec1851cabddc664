// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "core/file_access.hpp"
#include "core/new_name.hpp"  // the new name a pair's run gives
#include "core/result_lists.hpp"
#include "core/workspace.hpp"

namespace brismont {

/// Which question asks the user whether to rename without an undo file.
enum class UndoQuestion {
  test_save_left_no_file,  ///< the undo file could not be made
  save_dialog_cancelled,   ///< the user chose no undo file
};

/// Whatever shows a rename run: it answers the run's questions and shows its progress. Each
/// handler has a default that asks nothing and shows nothing: no undo file is chosen and the
/// undo question is answered "do not rename".
class RunObserver {
 public:
  virtual ~RunObserver() = default;
  /// The undo file's path, or nothing when the user cancelled the choice.
  virtual std::optional<std::string> choose_undo_file() { return std::nullopt; }
  /// True when the user answers "OK": rename without an undo file; false: do not rename.
  virtual bool continue_without_undo(UndoQuestion /*question*/) { return false; }
  /// The progress position, 0 to 100 (not repeated while it stands still during the pairs).
  virtual void progress_changed(int /*position*/) {}
  /// The renamed count went up by one.
  virtual void renamed_count_changed(std::size_t /*renamed_count*/) {}
  /// The run has ended: the chooser re-reads its folder (may throw brismont::Error).
  virtual void reread_chooser() {}
};

/// "Begin renaming": renames the source file of every pair to its new name, in list order,
/// never replacing anything; sorts every source row into the result lists; counts the renamed
/// files; with `create_undo_file` writes the undo file the observer chooses. The rename list,
/// the folder and the file count are left as they are. Throws brismont::Error when the undo file
/// cannot be created or the chooser cannot re-read; what was done until then stays done.
void begin_renaming(Workspace& workspace, bool create_undo_file, RunObserver& observer,
                    ResultLists& results);

/// The result lists a run without the undo file would give now, with the effects of earlier pairs
/// on later ones simulated, without changing anything on the disk.
void forecast_renaming(const Workspace& workspace, ResultLists& results);

/// The forecast of begin_renaming with the same undo choice: the observer is asked the same
/// questions, and an undo file that cannot be created throws the same brismont::Error, but no file
/// is made or renamed. Each pair's paths are found on the disk as the run will find them; a pair
/// whose outcome cannot be known goes to "Can not to rename" as ReasonKind::unknown.
void forecast_renaming(const Workspace& workspace, bool create_undo_file, RunObserver& observer,
                       ResultLists& results);

/// The same run over any file access (the tests' way to stage a name taken between the check
/// and the rename), with the real undo file.
void begin_renaming(Workspace& workspace, bool create_undo_file, RunObserver& observer,
                    ResultLists& results, FileAccess& access);

/// The same run with any way of making the undo file (the tests' way to stage a test save that
/// left no file).
void begin_renaming(Workspace& workspace, bool create_undo_file, RunObserver& observer,
                    ResultLists& results, FileAccess& access, UndoSave& save);

}  // namespace brismont
