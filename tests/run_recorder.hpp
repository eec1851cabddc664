// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/rename_run.hpp"
#include "tests/temp_folder.hpp"

namespace brismont::test {

/// A scripted stand-in for the window: answers the run's questions as told and records what the
/// run showed.
struct RunRecorder : RunObserver {
  std::optional<std::string> undo_path;  ///< the save dialog's answer; nothing = cancelled
  bool answer_ok = false;                ///< the answer to the undo question
  std::vector<UndoQuestion> questions;
  std::vector<int> progress;
  std::vector<std::size_t> counts;
  int rereads = 0;

  std::optional<std::string> choose_undo_file() override { return undo_path; }
  bool continue_without_undo(UndoQuestion q) override {
    questions.push_back(q);
    return answer_ok;
  }
  void progress_changed(int position) override { progress.push_back(position); }
  void renamed_count_changed(std::size_t n) override { counts.push_back(n); }
  void reread_chooser() override { ++rereads; }
};

/// One rename run staged on the disk: a folder of files, a workspace on it and the recorder.
struct RunFixture {
  TempFolder dir;
  Workspace workspace;
  ResultLists results;
  RunRecorder recorder;

  /// The folder lies under `under` (the temporary directory unless told).
  explicit RunFixture(const std::vector<std::string>& files,
                      const std::filesystem::path& under = std::filesystem::temp_directory_path())
      : dir(under) {
    for (const std::string& f : files) dir.write(f);
    workspace.folder = dir.folder();
  }
  /// Runs these rows over the folder.
  void go(const std::vector<std::string>& rows, bool undo = false) {
    workspace.list.assign(rows);
    begin_renaming(workspace, undo, recorder, results);
  }
};

}  // namespace brismont::test
