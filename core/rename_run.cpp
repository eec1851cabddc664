// SPDX-License-Identifier: MIT
#include "core/rename_run.hpp"

#include <cerrno>
#include <memory>

#include "core/case_fold.hpp"
#include "core/error.hpp"
#include "core/file_access.hpp"
#include "core/fs.hpp"
#include "core/undo_journal.hpp"

namespace brismont {

namespace {

// The undo choice of the run's start: no `file` with `go` true runs without the undo file. A
// forecast has the file but no journal.
struct UndoChoice {
  bool go = false;
  std::unique_ptr<UndoJournal> journal;
  std::optional<fs::FileId> file;  // the undo file the run writes, whatever names it
  std::string path;
  // A folder line without its final separator glues its last part to every row (see
  // append_extension), so a row's last name may not be the entry's.
  bool names_tell = true;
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
    if (const std::optional<fs::FileId> made = access.undo_file(*path)) {
      choice.go = true;
      choice.file = choice.journal ? choice.journal->file_id() : made;
      choice.path = *path;
      choice.names_tell = fs::name_part(folder).empty();
      return choice;
    }
    choice.journal.reset();
    question = UndoQuestion::test_save_left_no_file;
  }
  choice.go = observer.continue_without_undo(question);
  return choice;
}

// The extension of folder + row, appended to `out`. A folder line without its final separator
// glues its last part `glued` to every row: a dot there starts the extension of a row that has
// neither a separator nor a dot of its own.
void append_extension(std::string& out, std::string_view glued, std::string_view row) {
  const std::string_view own = fs::extension(row);
  if (!own.empty() || glued.empty() || row.find('/') != std::string_view::npos) {
    out.append(own);
  } else if (const std::string_view in_glued = fs::extension(glued); !in_glued.empty()) {
    out.append(in_glued).append(row);
  }
}

// Writes the new name of a pair into `name`, whose buffer is reused from pair to pair.
void new_name_into(std::string& name, std::string_view glued, std::string_view source,
                   std::string_view target) {
  name.clear();
  if (target.empty()) return;
  append_extension(name, glued, target);
  const bool has_extension = !name.empty();
  name.assign(target);
  if (!has_extension) append_extension(name, glued, source);
}

// True when the name in the folder is the undo file being written. Only a name whose last part
// matches the undo file's (ignoring case, as some file systems do) costs a look at the disk.
bool names_undo_file(const std::string& name, const UndoChoice& undo, FileAccess& access) {
  if (!undo.file) return false;
  if (undo.names_tell && compare_ignoring_case(fs::name_part(name), fs::name_part(undo.path)) != 0)
    return false;
  const std::optional<fs::FileId> id = access.file_id(name);
  return id && *id == *undo.file;
}

// The rename recorded last did not happen. Lines that cannot be cut off the undo file would turn
// back a rename that never was, so that ends the run.
void take_back(const UndoChoice& undo) {
  if (!undo.journal) return;
  if (const int error = undo.journal->take_back()) throw cannot_write_file(undo.path, error);
}

void rename_pairs(const RenameList& list, std::string_view glued, std::size_t& renamed_count,
                  FileAccess& access, const UndoChoice& undo, RunObserver& observer,
                  ResultLists& results) {
  UndoJournal* const journal = undo.journal.get();
  const std::size_t pairs = list.pair_count();
  int shown_progress = -1;
  std::string source;  // the buffers are reused from pair to pair
  std::string new_name;
  for (std::size_t k = 0; k < pairs; ++k) {
    source.assign(list.source(k));
    results.handled.add(source);
    new_name_into(new_name, glued, source, list.target(k));

    // No separate look at the new name first: the no-replace rename itself refuses a taken one
    // (also one taken a moment ago), which sorts every pair into the same list as a look would.
    // A source known to be no folder is not looked at either: a failed rename tells whether it
    // was missing.
    const bool at_once = access.known_no_folder(source);
    const auto missing = [&] { return !access.file_exists(source); };
    // A pair that does not go through, with a source never looked at, may be one whose source
    // is missing.
    const auto not_renamed = [&](ReasonKind kind, int error_number) {
      if (at_once && missing()) {
        results.not_found.add(source);
      } else {
        results.cannot_rename.add(source, kind, error_number);
      }
    };
    if (access.beyond_forecast(source, new_name)) {
      results.cannot_rename.add(source, ReasonKind::unknown);
    } else if (!at_once && missing()) {
      results.not_found.add(source);
    } else if (new_name.empty()) {
      not_renamed(ReasonKind::empty_target, 0);
    } else if (names_undo_file(source, undo, access) || names_undo_file(new_name, undo, access)) {
      // The file the run writes its undo lines into is never moved, nor anything onto its name.
      results.cannot_rename.add(source, ReasonKind::undo_file);
    } else if (const int unrecorded = journal ? journal->record(new_name, source) : 0) {
      // The undo lines, with the new name relative to the folder, reach the file before the
      // rename, so no rename is ever without them. A file that takes no more lines ends the run
      // here: every rename so far is recorded.
      not_renamed(ReasonKind::undo_not_written, unrecorded);
      throw cannot_write_file(undo.path, unrecorded);
    } else if (const int error = access.rename_no_replace(source, new_name)) {
      not_renamed(reason_kind_of(error), error);
      take_back(undo);
    } else if (access.file_exists(new_name)) {
      // Done only when the call succeeded and the file is there: a name taken meanwhile by
      // another program is neither overwritten nor counted.
      if (journal) journal->confirm();
      observer.renamed_count_changed(++renamed_count);
      results.renamed.add(source);
    } else {
      // What moved is no file (a folder put in the file's place meanwhile): put it back.
      if (const int stuck = access.rename_no_replace(new_name, source)) {
        // It stays under the new name, and so do its undo lines: the move did happen.
        if (journal) journal->confirm();
        results.cannot_rename.add(source, ReasonKind::not_put_back, stuck);
      } else {
        results.cannot_rename.add(source, ReasonKind::source_is_folder);
        take_back(undo);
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
    rename_pairs(list, fs::name_part(folder), renamed_count, access, choice, observer, results);
    if (choice.journal) choice.journal->finish();
  }
  observer.progress_changed(0);
  observer.reread_chooser();
  results.set_totals();
}

}  // namespace

std::string new_name_of(const std::string& source_row, const std::string& target_row) {
  std::string name;
  new_name_into(name, {}, source_row, target_row);
  return name;
}

void begin_renaming(Workspace& workspace, bool create_undo_file, RunObserver& observer,
                    ResultLists& results, FileAccess& access) {
  run(workspace.list, workspace.folder, workspace.renamed_count, create_undo_file, observer, results,
      access);
}

void begin_renaming(Workspace& workspace, bool create_undo_file, RunObserver& observer,
                    ResultLists& results) {
  FolderAccess access(workspace.folder, workspace.list.pair_count());
  begin_renaming(workspace, create_undo_file, observer, results, access);
}

void forecast_renaming(const Workspace& workspace, bool create_undo_file, RunObserver& observer,
                       ResultLists& results) {
  std::size_t renamed_count = 0;  // the forecast leaves the caller's count alone
  ForecastAccess access(workspace.folder);
  run(workspace.list, workspace.folder, renamed_count, create_undo_file, observer, results, access);
}

void forecast_renaming(const Workspace& workspace, ResultLists& results) {
  RunObserver shows_nothing;  // without the undo file the run asks no question
  forecast_renaming(workspace, false, shows_nothing, results);
}

}  // namespace brismont
