// SPDX-License-Identifier: MIT
#include "core/rename_run.hpp"

#include <cerrno>
#include <memory>

#include "core/case_fold.hpp"
#include "core/error.hpp"
#include "core/folder_access.hpp"
#include "core/forecast_access.hpp"
#include "core/fs.hpp"
#include "core/undo_journal.hpp"

namespace brismont {

namespace {

class SilentObserver final : public RunObserver {
 public:
  std::optional<std::string> choose_undo_file() override { return std::nullopt; }
  bool continue_without_undo(UndoQuestion) override { return true; }
  void progress_changed(int) override {}
  void renamed_count_changed(std::size_t) override {}
  void reread_chooser() override {}
};

// The undo choice of the run's start: no `file` with `go` true runs without the undo file. A
// forecast has the file but no journal.
struct UndoChoice {
  bool go = false;
  std::unique_ptr<UndoJournal> journal;
  std::optional<fs::FileId> file;  // the undo file the run writes, whatever names it
  std::string path;
};

UndoChoice choose_undo(const std::string& folder, bool create_undo_file, RunObserver& observer,
                       FileAccess& access) {
  UndoChoice choice;
  if (!create_undo_file) {
    choice.go = true;
    return choice;
  }
  UndoQuestion question = UndoQuestion::save_dialog_cancelled;
  if (const std::optional<std::string> path = observer.choose_undo_file()) {
    // A relative folder would name other files when turned back from another working directory.
    choice.journal = access.start_undo(*path, fs::absolute(folder));  // may throw
    if (access.file_exists(*path)) {
      choice.go = true;
      choice.file = choice.journal ? choice.journal->file_id() : access.file_id(*path);
      choice.path = *path;
      return choice;
    }
    choice.journal.reset();
    question = UndoQuestion::test_save_left_no_file;
  }
  choice.go = observer.continue_without_undo(question);
  return choice;
}

// Writes the new path of a pair into `path`, whose buffer is reused from pair to pair.
void new_path_into(std::string& path, const std::string& folder, const std::string& source_path,
                   const std::string& target_row) {
  path.clear();
  if (target_row.empty()) return;
  path.append(folder).append(target_row);
  if (fs::extension(path).empty()) path.append(fs::extension(source_path));
}

// True when the full path names the undo file being written. Only a path whose name matches the
// undo file's (ignoring case, as some file systems do) costs a look at the disk.
bool names_undo_file(const std::string& path, const UndoChoice& undo, FileAccess& access) {
  if (!undo.file || compare_ignoring_case(fs::name_part(path), fs::name_part(undo.path)) != 0) return false;
  const std::optional<fs::FileId> id = access.file_id(path);
  return id && *id == *undo.file;
}

// The rename recorded last did not happen. Lines that cannot be cut off the undo file would turn
// back a rename that never was, so that ends the run.
void take_back(UndoJournal* journal) {
  if (!journal) return;
  if (const int error = journal->take_back()) throw cannot_write_file(journal->path(), error);
}

void rename_pairs(const RenameList& list, const std::string& folder, std::size_t& renamed_count,
                  FileAccess& access, const UndoChoice& undo, RunObserver& observer,
                  ResultLists& results) {
  UndoJournal* const journal = undo.journal.get();
  const std::size_t pairs = list.pair_count();
  int shown_progress = -1;
  std::string source_path, new_path;
  for (std::size_t k = 0; k < pairs; ++k) {
    const std::string& source = list.source(k);
    results.handled.add(source);
    source_path.assign(folder).append(source);
    new_path_into(new_path, folder, source_path, list.target(k));

    // No separate look at the new name first: the no-replace rename itself refuses a taken one
    // (also one taken a moment ago), which sorts every pair into the same list as a look would.
    // A source known to be no folder is not looked at either: a failed rename tells whether it
    // was missing.
    const bool at_once = access.known_no_folder(source_path);
    const auto missing = [&] { return !access.file_exists(source_path); };
    // A pair that does not go through, with a source never looked at, may be one whose source
    // is missing.
    const auto not_renamed = [&](ReasonKind kind, int error_number) {
      if (at_once && missing()) {
        results.not_found.add(source);
      } else {
        results.cannot_rename.add(source, kind, error_number);
      }
    };
    if (access.beyond_forecast(source_path, new_path)) {
      results.cannot_rename.add(source, ReasonKind::unknown);
    } else if (!at_once && missing()) {
      results.not_found.add(source);
    } else if (new_path.empty()) {
      not_renamed(ReasonKind::empty_target, 0);
    } else if (names_undo_file(source_path, undo, access) || names_undo_file(new_path, undo, access)) {
      // The file the run writes its undo lines into is never moved, nor anything onto its name.
      results.cannot_rename.add(source, ReasonKind::undo_file);
    } else if (const int unrecorded =
                   journal ? journal->record(std::string_view(new_path).substr(folder.size()), source) : 0) {
      // The undo lines, with the new name relative to the folder, reach the file before the
      // rename, so no rename is ever without them. A file that takes no more lines ends the run
      // here: every rename so far is recorded.
      not_renamed(ReasonKind::undo_not_written, unrecorded);
      throw cannot_write_file(journal->path(), unrecorded);
    } else if (const int error = access.rename_no_replace(source_path, new_path)) {
      not_renamed(reason_kind_of(error), error);
      take_back(journal);
    } else if (access.file_exists(new_path)) {
      // Done only when the call succeeded and the file is there: a name taken meanwhile by
      // another program is neither overwritten nor counted.
      if (journal) journal->confirm();
      observer.renamed_count_changed(++renamed_count);
      results.renamed.add(source);
    } else {
      // What moved is no file (a folder put in the file's place meanwhile): put it back.
      if (const int stuck = access.rename_no_replace(new_path, source_path)) {
        // It stays under the new name, and so do its undo lines: the move did happen.
        if (journal) journal->confirm();
        results.cannot_rename.add(source, ReasonKind::not_put_back, stuck);
      } else {
        results.cannot_rename.add(source, ReasonKind::source_is_folder);
        take_back(journal);
      }
    }

    if (pairs > 1) {
      const int position = static_cast<int>(k * 100 / (pairs - 1));
      if (position != shown_progress) observer.progress_changed(shown_progress = position);
    }
  }
}

void run(const RenameList& list, const std::string& folder, std::size_t& renamed_count,
         bool create_undo_file, RunObserver& observer, ResultLists& results, FileAccess& access) {
  renamed_count = 0;
  observer.renamed_count_changed(0);
  results.clear_lists();
  UndoChoice choice = choose_undo(folder, create_undo_file, observer, access);
  if (choice.go) {
    access.take_hold();
    rename_pairs(list, folder, renamed_count, access, choice, observer, results);
    if (choice.journal) choice.journal->finish();
  }
  observer.progress_changed(0);
  observer.reread_chooser();
  results.set_totals();
}

}  // namespace

std::unique_ptr<UndoJournal> FileAccess::start_undo(const std::string& path, std::string folder_line) {
  return std::make_unique<UndoJournal>(path, std::move(folder_line));
}

std::string new_path_of(const std::string& folder, const std::string& source_row,
                        const std::string& target_row) {
  std::string path;
  new_path_into(path, folder, folder + source_row, target_row);
  return path;
}

void begin_renaming(Workspace& workspace, bool create_undo_file, RunObserver& observer,
                    ResultLists& results, FileAccess& access) {
  run(workspace.list, workspace.folder, workspace.renamed_count, create_undo_file, observer, results,
      access);
}

void begin_renaming(Workspace& workspace, bool create_undo_file, RunObserver& observer,
                    ResultLists& results) {
  FolderAccess access(workspace.folder, workspace.list.pair_count());
  run(workspace.list, workspace.folder, workspace.renamed_count, create_undo_file, observer, results,
      access);
}

void forecast_renaming(const Workspace& workspace, bool create_undo_file, RunObserver& observer,
                       ResultLists& results) {
  std::size_t renamed_count = 0;  // the forecast leaves the caller's count alone
  ForecastAccess access(workspace.folder);
  run(workspace.list, workspace.folder, renamed_count, create_undo_file, observer, results, access);
}

void forecast_renaming(const Workspace& workspace, ResultLists& results) {
  SilentObserver observer;
  forecast_renaming(workspace, false, observer, results);
}

}  // namespace brismont
