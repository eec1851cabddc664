// SPDX-License-Identifier: MIT
#include "core/rename_run.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "core/error.hpp"
#include "core/files_list_load.hpp"
#include "core/fs.hpp"
#include "core/rtf_reader.hpp"
#include "tests/expect_error.hpp"
#include "tests/failing_call.hpp"
#include "tests/run_recorder.hpp"
#include "tests/temp_folder.hpp"

namespace brismont {
namespace {

using test::RunFixture;
using test::RunRecorder;
using test::TempFolder;
using Rows = std::vector<std::string>;

TEST(NewName, TakesTheSourceExtensionOnlyWhenTheTargetHasNone) {
  // clang-format off
  struct Case { const char* source; const char* target; const char* expected; };
  const Case cases[] = {
      {"a.jpg", "b", "b.jpg"},
      {"a.jpg", "b.png", "b.png"},
      {"README", "notes", "notes"},
      {"archive.tar.gz", "x", "x.gz"},
      {"a.jpg", "old/b", "old/b.jpg"},
      {"a.jpg", "v1.2/b", "v1.2/b.jpg"},  // a dot in a folder name is no extension
      {"a.jpg", "", ""},
  };
  // clang-format on
  for (const Case& c : cases)
    EXPECT_EQ(new_name_of(c.source, c.target), c.expected) << c.source << " -> " << c.target;
}

// A row's path is the folder line followed directly by the row: a line without its final
// separator ("/p/v1.2") glues its last part to every row, and the entry's extension may start
// there.
TEST(NewName, AGluedFolderPartLendsItsExtensionToARowWithoutDotOrSeparator) {
  // clang-format off
  struct Case {
    const char* row_prefix;
    const char* source;
    const char* target;
    const char* expected;
  };
  const Case cases[] = {
      {"v1.2", "a.jpg", "b", "b"},          // the entry v1.2b has the extension .2b
      {"v1.2", "b", "c.png", "c.png"},
      {"v1.2", "a.jpg", "old/b", "old/b.jpg"},  // a separator ends the glued part's reach
      {"v1", "a.jpg", "b", "b.jpg"},        // no dot in the glued part
      {"", "a.jpg", "b", "b.jpg"},
  };
  // clang-format on
  for (const Case& c : cases)
    EXPECT_EQ(new_name_of(c.source, c.target, c.row_prefix), c.expected)
        << c.row_prefix << ": " << c.source << " -> " << c.target;
}

// The load's chain check and the run give a pair the same new name: where the run meets a
// chain, the load has warned of it.
TEST(NewName, TheLoadWarnsOfTheChainTheRunMeetsUnderAGluedFolderLine) {
  TempFolder dir;
  dir.write("v1.2a.jpg");
  dir.write("v1.2b");
  dir.write("u.ubk", dir.folder() + "v1.2\na.jpg\nb\nb\nc\n");
  Workspace ws;
  const LoadReport report = load_files_list_reporting(ws, (dir / "u.ubk").string());
  ASSERT_TRUE(report.warning);
  EXPECT_EQ(report.warning->name, "b");
  RunRecorder recorder;
  ResultLists results;
  begin_renaming(ws, false, recorder, results);
  EXPECT_EQ(results.cannot_rename.rows(), (Rows{"a.jpg"}));  // v1.2b was still there
  EXPECT_TRUE(dir.has("v1.2c"));
}

TEST(RenameRun, RenamesInListOrderAndSortsEveryPairIntoOneList) {
  RunFixture run({"a.jpg", "b.jpg", "c.jpg", "keep.txt"});
  run.go({"a.jpg", "x", "missing.jpg", "y", "b.jpg", "", "c.jpg", "keep.txt", "odd-row"});
  EXPECT_TRUE(run.dir.has("x.jpg"));
  EXPECT_FALSE(run.dir.has("a.jpg"));
  EXPECT_EQ(run.dir.read("keep.txt"), "keep.txt");  // never overwritten
  EXPECT_EQ(run.dir.read("c.jpg"), "c.jpg");
  EXPECT_EQ(run.results.handled.rows(), (Rows{"a.jpg", "b.jpg", "c.jpg", "missing.jpg"}));
  EXPECT_EQ(run.results.renamed.rows(), (Rows{"a.jpg"}));
  EXPECT_EQ(run.results.not_found.rows(), (Rows{"missing.jpg"}));
  EXPECT_EQ(run.results.cannot_rename.rows(), (Rows{"b.jpg", "c.jpg"}));
  EXPECT_EQ(run.results.cannot_rename.entries()[0].reason, "empty target");
  EXPECT_EQ(run.results.cannot_rename.entries()[1].reason, "name taken");
  EXPECT_EQ(run.results.cannot_rename.entries()[0].kind, ReasonKind::empty_target);
  EXPECT_EQ(run.results.cannot_rename.entries()[1].kind, ReasonKind::name_taken);
  EXPECT_EQ(run.workspace.renamed_count, 1u);
  EXPECT_EQ(run.results.handled_total, 4u);
  EXPECT_EQ(run.results.renamed_total, 1u);
  EXPECT_EQ(run.results.not_found_total, 1u);
  EXPECT_EQ(run.results.cannot_rename_total, 2u);
  EXPECT_EQ(run.recorder.rereads, 1);
}

TEST(RenameRun, EachPairSeesTheFolderAsEarlierPairsLeftIt) {
  // clang-format off
  struct Case { const char* name; Rows files; Rows rows; Rows renamed; Rows cannot; Rows after; };
  const Case cases[] = {
      {"swap", {"a.jpg", "b.jpg"}, {"a.jpg", "b.jpg", "b.jpg", "a.jpg"}, {}, {"a.jpg", "b.jpg"},
       {"a.jpg", "b.jpg"}},
      {"chain-blocked-first", {"a.jpg", "b.jpg"}, {"a.jpg", "b.jpg", "b.jpg", "c.jpg"}, {"b.jpg"},
       {"a.jpg"}, {"a.jpg", "c.jpg"}},
      {"chain-freed-first", {"a.jpg", "b.jpg"}, {"b.jpg", "c.jpg", "a.jpg", "b.jpg"},
       {"a.jpg", "b.jpg"}, {}, {"b.jpg", "c.jpg"}},
      {"same-target-twice", {"a.jpg", "b.jpg"}, {"a.jpg", "n.jpg", "b.jpg", "n.jpg"}, {"a.jpg"},
       {"b.jpg"}, {"b.jpg", "n.jpg"}},
      {"target-equals-source", {"a.jpg"}, {"a.jpg", "a.jpg"}, {}, {"a.jpg"}, {"a.jpg"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunFixture run(c.files);
    run.go(c.rows);
    EXPECT_EQ(run.results.renamed.rows(), c.renamed);
    EXPECT_EQ(run.results.cannot_rename.rows(), c.cannot);
    for (const std::string& f : c.after) EXPECT_TRUE(run.dir.has(f)) << f;
    std::size_t count = 0;
    for (auto& e : std::filesystem::directory_iterator(run.dir.path())) count += e.exists();
    EXPECT_EQ(count, c.after.size()) << "no file lost";
  }
}

TEST(RenameRun, SecondRunOfTheSameListFindsNothing) {
  RunFixture run({"a.jpg"});
  run.go({"a.jpg", "b"});
  run.go({"a.jpg", "b"});
  EXPECT_EQ(run.results.not_found.rows(), (Rows{"a.jpg"}));
  EXPECT_EQ(run.workspace.renamed_count, 0u);
}

TEST(RenameRun, SubfoldersFoldersAndOddRows) {
  // The folder lies inside one of the test's own: the pair that leaves it lands there.
  const TempFolder outer;
  RunFixture run({"a.jpg", "b.jpg", "c.jpg", "d.jpg", "odd.jpg"}, outer.path());
  std::filesystem::create_directory(run.dir / "old");
  std::filesystem::create_directory(run.dir / "taken.jpg");
  std::filesystem::create_directory(run.dir / "dir");
  run.go({"a.jpg", "old/a2", "b.jpg", "nosuchdir/b", "c.jpg", "taken", "dir", "e", "d.jpg",
          "../escaped", "odd.jpg"});
  // An odd last row belongs to no pair: the run neither handles nor touches it.
  EXPECT_EQ(run.results.handled_total, 5u);
  EXPECT_EQ(run.dir.read("odd.jpg"), "odd.jpg");
  EXPECT_TRUE(run.dir.has("old/a2.jpg"));
  EXPECT_TRUE(std::filesystem::is_directory(run.dir / "taken.jpg"));
  EXPECT_EQ(run.results.renamed.rows(), (Rows{"a.jpg", "d.jpg"}));
  // A new path naming an existing folder counts as free; the rename then fails.
  EXPECT_EQ(run.results.cannot_rename.rows(), (Rows{"b.jpg", "c.jpg"}));
  EXPECT_EQ(run.results.not_found.rows(), (Rows{"dir"}));  // a folder is never renamed
  // ".." in a target moves the file out of the folder, as a path would.
  EXPECT_EQ(outer.read("escaped.jpg"), "d.jpg");
}

TEST(RenameRun, RowsOfAnyBytesNeverCrash) {
  RunFixture run({"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
  const std::string invalid_utf8 = "\xff\xfe-\x80.jpg";
  run.go({"a.jpg", std::string(5000, 'x'), "b.jpg", invalid_utf8, "", "y", "c.jpg", "/", "d.jpg",
          std::string("n\0ul", 4), "..", "z"});
  EXPECT_TRUE(run.dir.has(invalid_utf8));
  EXPECT_TRUE(
      run.dir.has(".jpg"));  // "/" adds nothing to the folder: the new name is the extension
  EXPECT_EQ(run.results.renamed.rows(), (Rows{"b.jpg", "c.jpg"}));
  // Too long for the file system, and a NUL that no path can hold.
  EXPECT_EQ(run.results.cannot_rename.rows(), (Rows{"a.jpg", "d.jpg"}));
  EXPECT_EQ(run.results.not_found.rows(), (Rows{"", ".."}));
  EXPECT_TRUE(run.dir.has("a.jpg"));
  EXPECT_TRUE(run.dir.has("d.jpg"));
}

TEST(RenameRun, RowsStartingWithASeparatorStayInsideTheFolder) {
  RunFixture run({"a.jpg"});
  run.go({"/a.jpg", "/b"});
  EXPECT_TRUE(run.dir.has("b.jpg"));
}

TEST(RenameRun, ProgressGoesThroughThePairsAndBackToZero) {
  {
    RunFixture run({"a", "b", "c"});
    run.go({"a", "1", "b", "2", "c", "3", "seventh"});
    EXPECT_EQ(run.recorder.progress, (std::vector<int>{0, 50, 100, 0}));
    EXPECT_EQ(run.recorder.counts, (std::vector<std::size_t>{0, 1, 2, 3}));
  }
  {
    RunFixture run({"a"});
    run.go({"a", "1"});
    EXPECT_EQ(run.recorder.progress, (std::vector<int>{0}));  // one pair never moves the bar
  }
  {
    RunFixture run({});
    run.go({});
    EXPECT_EQ(run.results.handled_total + run.results.renamed_total + run.results.not_found_total +
                  run.results.cannot_rename_total,
              0u);
  }
}

TEST(RenameRun, AVanishedFolderSendsEveryPairToNotFound) {
  RunFixture run({"a.jpg"});
  run.workspace.folder = run.dir.folder() + "gone/";
  run.go({"a.jpg", "b", "c.jpg", "d"});
  EXPECT_EQ(run.results.not_found.rows(), (Rows{"a.jpg", "c.jpg"}));
  EXPECT_EQ(run.results.not_found_total, 2u);
}

// Every look on the disk itself: what a long run must agree with, whatever it reads up front.
class LookEveryTime : public FileAccess {
 public:
  explicit LookEveryTime(const std::string& folder) : path_(folder), folder_(folder) {}
  bool file_exists(const std::string& name) override { return folder_.file_exists(name); }
  int rename_no_replace(const std::string& from, const std::string& to) override {
    return folder_.rename_no_replace(from, to);
  }
  std::optional<fs::FileId> file_id(const std::string& name) override {
    return folder_.file_id(name);
  }

 protected:
  std::string path(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
  fs::Folder folder_;
};

// Stands for another program that takes the new name between the check and the rename.
class RacingAccess final : public LookEveryTime {
 public:
  explicit RacingAccess(TempFolder& dir) : LookEveryTime(dir.folder()), dir_(dir) {}
  int rename_no_replace(const std::string& from, const std::string& to) override {
    dir_.write(std::string(fs::name_part(to)), "other program");
    return LookEveryTime::rename_no_replace(from, to);
  }

 private:
  TempFolder& dir_;
};

// Stands for another program that puts a folder in the place of the source right before the
// rename.
class PutsAFolderInTheSourcesPlace final : public LookEveryTime {
 public:
  using LookEveryTime::LookEveryTime;
  int rename_no_replace(const std::string& from, const std::string& to) override {
    if (!swapped_) {
      swapped_ = true;
      std::filesystem::remove(path(from));
      std::filesystem::create_directory(path(from));
    }
    return LookEveryTime::rename_no_replace(from, to);
  }

 private:
  bool swapped_ = false;
};

TEST(RenameRun, AFailedCleanUpLeavesTheFileAsAKillWouldNeverDropped) {
  {  // the undo lines of a refused rename cannot be left out of the file: they stay, unrewritten
    RunFixture run({"a", "b", "c"});
    TempFolder elsewhere;
    run.recorder.undo_path = (elsewhere / "run.ubk").string();
    {
      test::FailingCall no_new_file(fs::Call::create, EIO, 1);  // the undo file itself is made
      test::FailingCall cut(fs::Call::truncate, EIO);
      EXPECT_NO_THROW(run.go({"a", "b", "c", "d"}, true)) << "the file turns the run back";
    }
    EXPECT_EQ(read_undo_text(elsewhere.read("run.ubk")).to_strings(),
              (Rows{run.dir.folder(), "b", "a", "d", "c"}));
    EXPECT_EQ(run.results.cannot_rename.rows(), Rows{"a"});
    EXPECT_EQ(run.results.renamed.rows(), Rows{"c"});
    // The lines left in the file still turn back only what the run moved.
    Workspace back;
    load_files_list(back, *run.recorder.undo_path);
    ResultLists turned;
    RunRecorder quiet;
    begin_renaming(back, false, quiet, turned);
    EXPECT_EQ(turned.renamed.rows(), Rows{"d"});
    for (const char* f : {"a", "b", "c"}) EXPECT_EQ(run.dir.read(f), f);
  }
  {  // the file cannot be read back to leave a refused rename's lines out: it stays as it is
    RunFixture run({"a", "b", "c"});
    TempFolder elsewhere;
    run.recorder.undo_path = (elsewhere / "run.ubk").string();
    const Error e = test::error_of([&] {
      test::FailingCall unreadable(fs::Call::read, EIO, 1);  // opened for reading at the start
      run.go({"a", "b", "c", "d"}, true);
    });
    EXPECT_EQ(std::string(e.what()),
              "Cannot write file " + *run.recorder.undo_path + ": " + error_text(EIO));
    EXPECT_EQ(run.results.renamed.rows(), Rows{"c"});
    Workspace back;
    load_files_list(back, *run.recorder.undo_path);
    EXPECT_EQ(back.list.rows(), (Rows{"d", "c", "b", "a"})) << "every record, as a kill leaves it";
    ResultLists turned;
    RunRecorder quiet;
    begin_renaming(back, false, quiet, turned);
    EXPECT_EQ(turned.renamed.rows(), Rows{"d"});
    for (const char* f : {"a", "b", "c"}) EXPECT_EQ(run.dir.read(f), f);
  }
  {  // a folder moved by mistake that cannot be put back: the pair says so, its undo lines stay
    RunFixture run({"a"});
    TempFolder elsewhere;
    run.recorder.undo_path = (elsewhere / "run.ubk").string();
    run.workspace.list.assign({"a", "b"});
    PutsAFolderInTheSourcesPlace access(run.dir.folder());
    test::FailingCall stuck(fs::Call::rename, EACCES, 1);
    begin_renaming(run.workspace, true, run.recorder, run.results, access);
    ASSERT_EQ(run.results.cannot_rename.size(), 1u);
    EXPECT_EQ(run.results.cannot_rename.entries()[0].kind, ReasonKind::not_put_back);
    EXPECT_EQ(run.results.cannot_rename.entries()[0].error_number, EACCES);
    EXPECT_TRUE(std::filesystem::is_directory(run.dir / "b"));
    Workspace back;
    load_files_list(back, *run.recorder.undo_path);
    EXPECT_EQ(back.list.rows(), (Rows{"b", "a"}));
  }
}

TEST(RenameRun, AFailedSyncEndsTheRunAtThePairWhoseRecordIsNotOnTheDisk) {
  for (const unsigned syncs : {0u, 1u}) {
    SCOPED_TRACE(syncs);
    TempFolder dir, elsewhere;
    Workspace ws;
    ws.folder = dir.folder();
    // More pairs than the run records ahead of its renames, so that one flush cannot cover them
    // all, however the flushes fall.
    for (int i = 0; i < 5000; ++i) {
      dir.write("f" + std::to_string(i));
      ws.list.append("f" + std::to_string(i));
      ws.list.append("g" + std::to_string(i));
    }
    RunRecorder recorder;
    recorder.undo_path = (elsewhere / "run.ubk").string();
    ResultLists results;
    const Error e = test::error_of([&] {
      test::FailingCall sync(fs::Call::sync, EIO, syncs);
      begin_renaming(ws, true, recorder, results);
    });
    EXPECT_EQ(e.error_number(), EIO);
    if (syncs == 0) {
      EXPECT_EQ(ws.renamed_count, 0u) << "no rename before its record is on the disk";
    }
    EXPECT_LT(ws.renamed_count, 5000u);
    // The pair after the last one renamed is the one that ended the run.
    ASSERT_EQ(results.cannot_rename.size(), 1u);
    EXPECT_EQ(results.cannot_rename.entries()[0].kind, ReasonKind::undo_not_written);
    EXPECT_EQ(results.cannot_rename.entries()[0].row, "f" + std::to_string(ws.renamed_count));
    // No new file can be flushed either: the file stays as a kill would leave it, with the
    // records written ahead, and turns back exactly the renames done.
    Workspace back;
    load_files_list(back, *recorder.undo_path);
    EXPECT_GE(back.file_count, ws.renamed_count);
    ResultLists turned;
    RunRecorder quiet;
    begin_renaming(back, false, quiet, turned);
    EXPECT_EQ(turned.renamed.size(), ws.renamed_count);
    for (int i = 0; i < 5000; ++i) ASSERT_TRUE(dir.has("f" + std::to_string(i))) << i;
  }
}

// Stands for a file system on which the test save leaves no file behind.
class TestSaveLeavesNoFile final : public UndoSave {
 public:
  std::optional<fs::FileId> undo_file(const std::string&) override { return std::nullopt; }
};

TEST(RenameRun, ATestSaveThatLeftNoFileAsksTheQuestion) {
  for (const bool ok : {true, false}) {
    RunFixture run({"a.jpg"});
    TempFolder elsewhere;
    run.recorder.undo_path = (elsewhere / "run.ubk").string();
    run.recorder.answer_ok = ok;
    run.workspace.list.assign({"a.jpg", "b"});
    LookEveryTime access(run.dir.folder());
    TestSaveLeavesNoFile save;
    begin_renaming(run.workspace, true, run.recorder, run.results, access, save);
    EXPECT_EQ(run.recorder.questions,
              (std::vector<UndoQuestion>{UndoQuestion::test_save_left_no_file}));
    EXPECT_EQ(run.dir.has("b.jpg"), ok);
    EXPECT_EQ(run.results.handled_total, ok ? 1u : 0u);
  }
}

TEST(RenameRun, ANameTakenAfterTheCheckIsNeitherReplacedNorCounted) {
  RunFixture run({"a.jpg"});
  run.recorder.undo_path = (run.dir / "run.ubk").string();
  run.workspace.list.assign({"a.jpg", "b"});
  RacingAccess racing(run.dir);
  begin_renaming(run.workspace, true, run.recorder, run.results, racing);
  EXPECT_EQ(run.dir.read("b.jpg"), "other program");
  EXPECT_EQ(run.dir.read("a.jpg"), "a.jpg");
  EXPECT_EQ(run.results.cannot_rename.rows(), (Rows{"a.jpg"}));
  EXPECT_EQ(run.results.cannot_rename.entries()[0].reason, "name taken");
  EXPECT_EQ(run.workspace.renamed_count, 0u);
}

TEST(RenameRun, UndoChoice) {
  {  // dialog cancelled, "OK": renames without any file
    RunFixture run({"a.jpg"});
    run.recorder.answer_ok = true;
    run.go({"a.jpg", "b"}, true);
    EXPECT_EQ(run.recorder.questions,
              (std::vector<UndoQuestion>{UndoQuestion::save_dialog_cancelled}));
    EXPECT_TRUE(run.dir.has("b.jpg"));
  }
  {  // dialog cancelled, "No": nothing renamed, the end of the run still happens
    RunFixture run({"a.jpg"});
    run.results.handled_total = 7;
    run.go({"a.jpg", "b"}, true);
    EXPECT_TRUE(run.dir.has("a.jpg"));
    EXPECT_EQ(run.results.handled_total, 0u);
    EXPECT_EQ(run.recorder.progress, (std::vector<int>{0}));
    EXPECT_EQ(run.recorder.rereads, 1);
  }
  {  // the undo file cannot be created: the error ends the run before any pair
    RunFixture run({"a.jpg"});
    run.recorder.undo_path = (run.dir / "no/such/dir/run.ubk").string();
    run.results.handled_total = 7;
    run.workspace.list.assign({"a.jpg", "b"});
    const Error e =
        test::error_of([&] { begin_renaming(run.workspace, true, run.recorder, run.results); });
    EXPECT_EQ(std::string(e.what()),
              "Cannot create file " + *run.recorder.undo_path + ": " + error_text(ENOENT));
    EXPECT_EQ(e.error_number(), ENOENT);
    EXPECT_TRUE(run.dir.has("a.jpg"));
    EXPECT_EQ(run.results.handled_total, 7u);  // totals keep the previous run's numbers
    EXPECT_EQ(run.recorder.rereads, 0);
  }
  {  // a full disk at the test save says so, and the file it made is removed again
    RunFixture run({"a.jpg"});
    run.recorder.undo_path = (run.dir / "run.ubk").string();
    test::FailingCall full(fs::Call::write, ENOSPC);
    EXPECT_EQ(std::string(test::error_of([&] {
                            run.go({"a.jpg", "b"}, true);
                          }).what()),
              "Cannot create file " + *run.recorder.undo_path + ": " + error_text(ENOSPC));
    EXPECT_TRUE(run.dir.has("a.jpg"));
    EXPECT_FALSE(run.dir.has("run.ubk")) << "no empty undo file left behind";
    // Also where a link that led nowhere made it; the link itself and a file that was there
    // before (emptied, not made) stay.
    std::filesystem::create_symlink("made.ubk", run.dir / "link.ubk");
    run.dir.write("older.ubk", "an older undo file");
    for (const char* name : {"link.ubk", "older.ubk"}) {
      run.recorder.undo_path = (run.dir / name).string();
      EXPECT_THROW(run.go({"a.jpg", "b"}, true), Error) << name;
    }
    EXPECT_FALSE(run.dir.has("made.ubk"));
    EXPECT_TRUE(std::filesystem::is_symlink(run.dir / "link.ubk"));
    EXPECT_TRUE(run.dir.has("older.ubk"));
  }
}

// Stands for a user who renames the folder and puts a new one in its place while the save
// dialog is open; also looks at the result lists the dialog is shown over.
struct ReplacesTheFolderInTheDialog : RunRecorder {
  TempFolder* dir = nullptr;
  const ResultLists* results = nullptr;
  std::size_t rows_shown = 99;
  std::optional<std::string> choose_undo_file() override {
    rows_shown = results->handled.size() + results->renamed.size() + results->not_found.size() +
                 results->cannot_rename.size();
    std::filesystem::rename(*dir / "photos", *dir / "photos-old");
    std::filesystem::create_directory(*dir / "photos");
    std::ofstream(*dir / "photos/a.jpg") << "new";
    return RunRecorder::choose_undo_file();
  }
};

TEST(RenameRun, TheFolderIsTakenHoldOfAfterTheUndoQuestion) {
  TempFolder dir, elsewhere;
  std::filesystem::create_directory(dir / "photos");
  dir.write("photos/a.jpg", "old");
  Workspace ws;
  ws.folder = dir.folder() + "photos/";
  ws.list.assign({"a.jpg", "b"});
  ResultLists results;
  results.renamed.add("from the run before");
  ReplacesTheFolderInTheDialog recorder;
  recorder.dir = &dir;
  recorder.results = &results;
  recorder.undo_path = (elsewhere / "run.ubk").string();
  begin_renaming(ws, true, recorder, results);
  EXPECT_EQ(recorder.rows_shown, 0u) << "the result lists are cleared before the question";
  EXPECT_EQ(dir.read("photos/b.jpg"), "new");
  EXPECT_EQ(dir.read("photos-old/a.jpg"), "old");
}

TEST(RenameRun, AnUndoFileThatTakesNoMoreEndsTheRunWithItsCause) {
  // clang-format off
  struct Case { const char* name; unsigned writes; int error; Rows renamed; Rows cannot; };
  const Case cases[] = {
      // The header and the first pair's lines go in; the second pair's do not.
      {"in-the-middle", 2, ENOSPC, {"a"}, {"b"}},
      // Every pair's lines go in; the closing brace does not.
      {"final-save", 4, EFBIG, {"a", "b", "c"}, {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunFixture run({"a", "b", "c"});
    TempFolder elsewhere;
    run.recorder.undo_path = (elsewhere / "run.ubk").string();
    run.results.handled_total = 7;
    run.workspace.list.assign({"a", "x", "b", "y", "c", "z"});
    const Error e = test::error_of([&] {
      test::FailingCall full(fs::Call::write, c.error, c.writes);
      begin_renaming(run.workspace, true, run.recorder, run.results);
    });
    EXPECT_EQ(e.error_number(), c.error);
    EXPECT_EQ(std::string(e.what()),
              "Cannot write file " + *run.recorder.undo_path + ": " + error_text(c.error));
    EXPECT_EQ(run.results.renamed.rows(), c.renamed);
    EXPECT_EQ(run.results.cannot_rename.rows(), c.cannot);
    for (const auto& e : run.results.cannot_rename.entries()) {
      EXPECT_EQ(e.kind, ReasonKind::undo_not_written);
      EXPECT_EQ(e.error_number, c.error);
    }
    EXPECT_EQ(run.results.handled_total, 7u) << "totals keep the previous run's numbers";
    EXPECT_EQ(run.recorder.rereads, 0);
    // What the file holds turns back every rename done.
    Workspace back;
    load_files_list(back, *run.recorder.undo_path);
    EXPECT_EQ(back.file_count, c.renamed.size());
    ResultLists turned;
    RunRecorder quiet;
    begin_renaming(back, false, quiet, turned);
    for (const char* f : {"a", "b", "c"}) EXPECT_EQ(run.dir.read(f), f);
  }
}

TEST(RenameRun, TheChoosersRereadFailingKeepsTheTotals) {
  struct FailingReread : RunRecorder {
    void reread_chooser() override { throw Error("folder gone"); }
  } recorder;
  TempFolder dir;
  dir.write("a.jpg");
  Workspace ws;
  ws.folder = dir.folder();
  ws.list.assign({"a.jpg", "b"});
  ResultLists results;
  EXPECT_THROW(begin_renaming(ws, false, recorder, results), Error);
  EXPECT_TRUE(dir.has("b.jpg"));
  EXPECT_EQ(ws.renamed_count, 1u);
  EXPECT_EQ(recorder.progress.back(), 0);
  EXPECT_EQ(results.renamed_total, 0u);
}

TEST(Forecast, SimulatesEarlierPairsWithoutTouchingTheDisk) {
  RunFixture run({"a.jpg", "b.jpg", "taken.jpg"});
  run.workspace.list.assign({"b.jpg", "c", "a.jpg", "b", "x.jpg", "y", "taken.jpg", "", "c.jpg",
                             "nosuchdir/q", "a.jpg", "taken"});
  forecast_renaming(run.workspace, run.results);
  EXPECT_EQ(run.results.renamed.rows(), (Rows{"a.jpg", "b.jpg"}));
  EXPECT_EQ(run.results.not_found.rows(), (Rows{"a.jpg", "x.jpg"}));  // a.jpg is gone by then
  EXPECT_EQ(run.results.cannot_rename.rows(), (Rows{"c.jpg", "taken.jpg"}));
  EXPECT_TRUE(run.dir.has("a.jpg"));
  EXPECT_TRUE(run.dir.has("b.jpg"));
  EXPECT_FALSE(run.dir.has("c.jpg"));
  EXPECT_EQ(run.workspace.renamed_count, 0u);
}

std::string numbered(const char* prefix, int i, const char* suffix = "") {
  std::string name = prefix;
  name += std::to_string(i);
  name += suffix;
  return name;
}

std::vector<std::string> folder_contents(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    names.push_back(e.path().lexically_relative(dir).string() + "=" +
                    (e.is_symlink()     ? "link"
                     : e.is_directory() ? "dir"
                                        : TempFolder::read_path(e.path())));
  std::sort(names.begin(), names.end());
  return names;
}

// A long list over a folder of 400 files, a folder and a subfolder: order effects (also between
// neighbouring pairs), missing names, folders, empty targets and moves into subfolders.
void stage_long_run(TempFolder& dir, Workspace& ws) {
  for (int i = 0; i < 400; ++i) dir.write(numbered("f", i, ".jpg"));
  std::filesystem::create_directory(dir / "folder.jpg");
  std::filesystem::create_directory(dir / "sub");
  ws.folder = dir.folder();
  std::vector<std::string> rows;
  auto pair = [&](std::string a, std::string b) {
    rows.push_back(std::move(a));
    rows.push_back(std::move(b));
  };
  pair("f1.jpg", "f0");      // taken
  pair("f0.jpg", "g0");      // frees f0.jpg
  pair("f1.jpg", "f0");      // now free
  pair("folder.jpg", "x");   // a folder is never renamed
  pair("folder.jpg", "f3");  // ... also when the new name is taken
  pair("missing.jpg", "y");
  pair("missing.jpg", "");
  pair("f4.jpg", "");
  pair("g0.jpg", "f1");          // f1 was freed above
  pair("F2.JPG", "case");        // another spelling of a listed name
  pair("f5.jpg", "nowhere/f5");  // no such subfolder
  for (int i = 6; i < 200; ++i) pair(numbered("f", i, ".jpg"), numbered("h", i));
  pair("f200.jpg", "sub/moved");
  pair("h6.jpg", "f200");
  pair("f201.jpg", "m201");  // renamed on at once by the next pair
  pair("m201.jpg", "n201");
  pair("f202.jpg", "m202");  // its old name is taken at once by the next pair
  pair("f203.jpg", "f202");
  for (int i = 204; i < 400; ++i) pair(numbered("f", i, ".jpg"), numbered("k", i));
  ws.list.assign(std::move(rows));
}

// The moment an entry last changed, which a rename of it moves on.
struct timespec changed_at(const std::filesystem::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0);
  return st.st_ctim;
}

// The two runs of the long list gave the same lists, reasons, folder and undo lines.
void expect_same_runs(const ResultLists& a, const ResultLists& b, const TempFolder& dir_a,
                      const TempFolder& dir_b) {
  EXPECT_EQ(a.renamed.rows(), b.renamed.rows());
  EXPECT_EQ(a.not_found.rows(), b.not_found.rows());
  ASSERT_EQ(a.cannot_rename.rows(), b.cannot_rename.rows());
  for (std::size_t i = 0; i < a.cannot_rename.entries().size(); ++i)
    EXPECT_EQ(a.cannot_rename.entries()[i].reason, b.cannot_rename.entries()[i].reason);
  EXPECT_EQ(folder_contents(dir_a.path()), folder_contents(dir_b.path()));
  EXPECT_EQ(a.renamed_total, 399u);
}

TEST(RenameRun, ALongRunGivesWhatALookPerPairGives) {
  // Over 256 pairs the run reads the folder once and renames a source it knows to be no folder
  // without a look.
  TempFolder listed_dir, looked_dir, undo_dir;
  Workspace listed_ws, looked_ws;
  stage_long_run(listed_dir, listed_ws);
  stage_long_run(looked_dir, looked_ws);
  const struct timespec folder_changed = changed_at(listed_dir / "folder.jpg");
  ResultLists listed, looked;
  RunRecorder r1, r2;
  r1.undo_path = (undo_dir / "listed.ubk").string();
  r2.undo_path = (undo_dir / "looked.ubk").string();
  begin_renaming(listed_ws, true, r1, listed);
  LookEveryTime every(looked_dir.folder());
  begin_renaming(looked_ws, true, r2, looked, every);

  expect_same_runs(listed, looked, listed_dir, looked_dir);
  // The same undo lines after the folder line, which names each run's own folder.
  const auto undo_lines = [&](const char* name) {
    const std::string text = undo_dir.read(name);
    return text.substr(text.find("\\par\r\n"));
  };
  EXPECT_TRUE(undo_lines("listed.ubk") == undo_lines("looked.ubk"));
  EXPECT_EQ(listed.not_found.rows(),
            (Rows{"F2.JPG", "folder.jpg", "folder.jpg", "missing.jpg", "missing.jpg"}));
  EXPECT_EQ(listed.cannot_rename.rows(), (Rows{"f1.jpg", "f4.jpg", "f5.jpg"}));
  EXPECT_EQ(listed_ws.renamed_count, 399u);
  EXPECT_EQ(r1.counts.back(), 399u);
  // The folder was never moved, not even for a moment.
  const struct timespec folder_now = changed_at(listed_dir / "folder.jpg");
  EXPECT_EQ(folder_now.tv_sec, folder_changed.tv_sec);
  EXPECT_EQ(folder_now.tv_nsec, folder_changed.tv_nsec);

  // Without the undo file too.
  TempFolder plain_dir;
  Workspace plain_ws;
  stage_long_run(plain_dir, plain_ws);
  ResultLists plain;
  RunRecorder r3;
  begin_renaming(plain_ws, false, r3, plain);
  expect_same_runs(plain, looked, plain_dir, looked_dir);
}

// Stands for another program that puts a folder in the place of a listed file while the run
// works.
struct SwapsAFileForAFolder : RunRecorder {
  TempFolder* dir = nullptr;
  void progress_changed(int position) override {
    RunRecorder::progress_changed(position);
    if (position == 50) {
      std::filesystem::remove(*dir / "f390.jpg");
      std::filesystem::create_directory(*dir / "f390.jpg");
    }
  }
};

TEST(RenameRun, AFolderPutInAListedFilesPlaceIsPutBackAndNotCounted) {
  TempFolder dir, undo_dir;
  Workspace ws;
  stage_long_run(dir, ws);
  SwapsAFileForAFolder recorder;
  recorder.dir = &dir;
  recorder.undo_path = (undo_dir / "run.ubk").string();
  ResultLists results;
  begin_renaming(ws, true, recorder, results);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "f390.jpg"));
  EXPECT_FALSE(std::filesystem::exists(dir / "k390.jpg"));
  ASSERT_EQ(results.cannot_rename.rows(), (Rows{"f1.jpg", "f390.jpg", "f4.jpg", "f5.jpg"}));
  EXPECT_EQ(results.cannot_rename.entries()[1].reason, "not found under the new name");
  EXPECT_EQ(ws.renamed_count, 398u);
  EXPECT_EQ(undo_dir.read("run.ubk").find("k390"), std::string::npos);
}

// Runs as an ordinary user while it lives, so that a folder's permissions count also when the
// tests run as root (who may write anywhere).
class AsOrdinaryUser {
 public:
  static constexpr uid_t nobody = 65534;
  AsOrdinaryUser() {
    if (::geteuid() != 0) return;
    if (::setegid(nobody) != 0 || ::seteuid(nobody) != 0)
      throw std::runtime_error("seteuid failed");
    switched_ = true;
  }
  ~AsOrdinaryUser() {
    if (switched_ && (::seteuid(0) != 0 || ::setegid(0) != 0)) std::abort();
  }
  AsOrdinaryUser(const AsOrdinaryUser&) = delete;
  AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

 private:
  bool switched_ = false;
};

// One forecast staged twice: under `root`, the folder renamed in is root/folder, with room
// beside it; `other` is a folder on another file system where a case needs one.
struct ForecastCase {
  const char* name;
  void (*stage)(const std::filesystem::path& root, const std::filesystem::path& other);
  Rows rows;
  std::string undo = {};  // the undo file's path under root, or none
  Rows unknown = {};      // rows the forecast rightly cannot tell
  bool as_ordinary_user = false;
};

void write_at(const std::filesystem::path& path) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << path.filename().string();
}

// What one run gave, to be compared with the other's.
struct Outcome {
  ResultLists results;
  RunRecorder recorder;
  int error = -1;  // the error number that ended the run, or -1
};

struct Listed {
  std::string row;
  ReasonKind kind;
  int error_number;
  friend bool operator==(const Listed&, const Listed&) = default;
};
std::ostream& operator<<(std::ostream& out, const Listed& l) {
  return out << l.row << " (" << static_cast<int>(l.kind) << ", " << l.error_number << ")";
}

// A list with its reasons, less the rows the forecast cannot tell.
std::vector<Listed> listed(const SortedRows& list, const Rows& unknown) {
  std::vector<Listed> out;
  for (const SortedRows::Entry& e : list.entries())
    if (std::find(unknown.begin(), unknown.end(), e.row) == unknown.end())
      out.push_back({e.row, e.kind, e.error_number});
  return out;
}

// chattr's flags of a file or folder (FS_IMMUTABLE_FL, FS_APPEND_FL) set or cleared; 0 or the
// system's error number.
int set_attribute(const std::filesystem::path& path, int flag, bool on) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno;
  int flags = 0;
  int error = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 ? 0 : errno;
  flags = on ? flags | flag : flags & ~flag;
  if (error == 0 && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) error = errno;
  ::close(fd);
  return error;
}

void set_attribute_or_throw(const std::filesystem::path& path, int flag) {
  if (set_attribute(path, flag, true) != 0)
    throw std::runtime_error("cannot set the attribute of " + path.string());
}

// Before a staged folder is removed: what was mounted in it is unmounted and the attributes that
// keep its entries from removal are cleared.
class Released {
 public:
  explicit Released(std::filesystem::path root) : root_(std::move(root)) {}
  ~Released() {
    std::error_code ec;
    std::vector<std::filesystem::path> entries{root_};
    for (auto it = std::filesystem::recursive_directory_iterator(root_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      entries.push_back(it->path());
    for (const std::filesystem::path& entry : entries) {
      struct statx sx;
      if (::statx(AT_FDCWD, entry.c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE, &sx) != 0 ||
          S_ISLNK(sx.stx_mode))
        continue;
      if (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) ::umount2(entry.c_str(), MNT_DETACH);
      if (sx.stx_attributes & (STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND))
        set_attribute(entry, FS_IMMUTABLE_FL | FS_APPEND_FL, false);
    }
  }
  Released(const Released&) = delete;
  Released& operator=(const Released&) = delete;

 private:
  std::filesystem::path root_;
};

// The forecast on one copy and the run on another give the same lists, reasons and error; the
// forecast's copy is left as it was. Both copies lie under `under`.
void expect_forecast_matches_run(
    const ForecastCase& c, const std::filesystem::path& other_fs = {},
    const std::filesystem::path& under = std::filesystem::temp_directory_path()) {
  SCOPED_TRACE(c.name);
  TempFolder forecast_root(under), run_root(under);
  const Released forecast_released(forecast_root.path()), run_released(run_root.path());
  std::optional<TempFolder> forecast_other, run_other;
  if (!other_fs.empty()) forecast_other.emplace(other_fs), run_other.emplace(other_fs);
  Outcome forecast, run;
  const auto go = [&](const TempFolder& root, const std::optional<TempFolder>& other,
                      Outcome& outcome, bool real) {
    std::filesystem::create_directory(root / "folder");
    c.stage(root.path(), other ? other->path() : std::filesystem::path());
    Workspace ws;
    ws.folder = (root / "folder/").string();
    ws.list.assign(c.rows);
    outcome.recorder.answer_ok = true;
    if (!c.undo.empty()) outcome.recorder.undo_path = (root / "").string() + c.undo;
    const std::vector<std::string> before = folder_contents(root.path());
    try {
      std::optional<AsOrdinaryUser> user;
      if (c.as_ordinary_user) user.emplace();
      if (real) {
        begin_renaming(ws, !c.undo.empty(), outcome.recorder, outcome.results);
      } else {
        forecast_renaming(ws, !c.undo.empty(), outcome.recorder, outcome.results);
      }
    } catch (const Error& e) {
      outcome.error = e.error_number();
    }
    if (!real) {
      EXPECT_EQ(folder_contents(root.path()), before) << "the forecast changed the disk";
    }
  };
  go(forecast_root, forecast_other, forecast, false);
  go(run_root, run_other, run, true);

  Rows unknown;
  for (const SortedRows::Entry& e : forecast.results.cannot_rename.entries())
    if (e.kind == ReasonKind::unknown) unknown.push_back(e.row);
  EXPECT_EQ(unknown, c.unknown);
  EXPECT_EQ(forecast.error, run.error);
  EXPECT_EQ(forecast.recorder.questions, run.recorder.questions);
  EXPECT_EQ(forecast.results.handled.rows(), run.results.handled.rows());
  EXPECT_EQ(listed(forecast.results.renamed, unknown), listed(run.results.renamed, unknown));
  EXPECT_EQ(listed(forecast.results.not_found, unknown), listed(run.results.not_found, unknown));
  EXPECT_EQ(listed(forecast.results.cannot_rename, unknown),
            listed(run.results.cannot_rename, unknown));
}

// sub/a.jpg, sub/b.jpg, k.jpg and the link "link" to sub.
void subfolder_and_link(const std::filesystem::path& root, const std::filesystem::path&) {
  write_at(root / "folder/sub/a.jpg");
  write_at(root / "folder/sub/b.jpg");
  write_at(root / "folder/k.jpg");
  std::filesystem::create_directory_symlink("sub", root / "folder/link");
}

// clang-format off
const ForecastCase forecast_cases[] = {
    {"a subfolder reached through a link is the subfolder", subfolder_and_link,
     {"sub/a.jpg", "sub/c", "link/c.jpg", "d", "link/a.jpg", "e", "link/b.jpg", "sub/c"}},
    {"'..' after a link leaves the folder where the link leads",
     [](const std::filesystem::path& root, const std::filesystem::path&) {
       write_at(root / "folder/x.jpg");
       write_at(root / "elsewhere/x.jpg");
       std::filesystem::create_directories(root / "elsewhere/deep");
       std::filesystem::create_directory_symlink("../elsewhere/deep", root / "folder/out");
     },
     {"out/../x.jpg", "out/../y", "x.jpg", "z", "y.jpg", "w"}},
    {"a folder the user may not write refuses renames in, out and within",
     [](const std::filesystem::path& root, const std::filesystem::path&) {
       write_at(root / "folder/locked/a.jpg");
       write_at(root / "folder/b.jpg");
       write_at(root / "folder/c.jpg");
       namespace sfs = std::filesystem;
       sfs::permissions(root, sfs::perms::owner_all | sfs::perms::group_read | sfs::perms::group_exec |
                                  sfs::perms::others_read | sfs::perms::others_exec);
       sfs::permissions(root / "folder/locked", sfs::perms::owner_write | sfs::perms::group_write |
                                                    sfs::perms::others_write, sfs::perm_options::remove);
       if (::geteuid() == 0 && ::chown((root / "folder").c_str(), AsOrdinaryUser::nobody,
                                       AsOrdinaryUser::nobody) != 0)
         throw std::runtime_error("chown failed");
     },
     {"locked/a.jpg", "locked/x", "locked/a.jpg", "moved", "b.jpg", "locked/b", "c.jpg", "d"},
     {}, {}, true},
    {"a target holding a NUL is refused; a source holding one is not found",
     [](const std::filesystem::path& root, const std::filesystem::path&) {
       write_at(root / "folder/a.jpg");
       write_at(root / "folder/x");
     },
     {"a.jpg", std::string("x\0y", 3), std::string("x\0y", 3), "z", "a.jpg", std::string("x\0", 2)}},
    {"an undo file in a missing folder ends the run before any pair",
     [](const std::filesystem::path& root, const std::filesystem::path&) { write_at(root / "folder/a.jpg"); },
     {"a.jpg", "b"}, "missing/run.ubk"},
    {"an undo path naming a folder ends the run before any pair",
     [](const std::filesystem::path& root, const std::filesystem::path&) { write_at(root / "folder/a.jpg"); },
     {"a.jpg", "b"}, "folder"},
    {"the undo file being written is neither moved nor renamed onto",
     [](const std::filesystem::path& root, const std::filesystem::path&) {
       write_at(root / "folder/a.jpg");
       write_at(root / "folder/b.jpg");
     },
     {"a.jpg", "run.ubk", "run.ubk", "c", "b.jpg", "c"}, "folder/run.ubk"},
    {"an undo path holding a NUL leaves a file under its first part and asks",
     [](const std::filesystem::path& root, const std::filesystem::path&) { write_at(root / "folder/a"); },
     {"a", "u"}, std::string("folder/u\0.ubk", 13)},
    {"once a link moved, paths through folders and names they touch are unknown", subfolder_and_link,
     {"link", "moved", "link/a.jpg", "f", "moved/b.jpg", "g", "f.jpg", "h", "sub/a.jpg", "i", "k.jpg", "l"},
     {}, {"f.jpg", "link/a.jpg", "moved/b.jpg", "sub/a.jpg"}},
};
// clang-format on

TEST(Forecast, GivesWhatTheRunGivesOnAnIdenticalCopy) {
  for (const ForecastCase& c : forecast_cases) expect_forecast_matches_run(c);
}

TEST(Forecast, AMoveOntoAnotherFileSystemIsRefused) {
  const std::filesystem::path shm = "/dev/shm";
  struct stat here {
  }, there{};
  if (::stat(std::filesystem::temp_directory_path().c_str(), &here) != 0 ||
      ::stat(shm.c_str(), &there) != 0 || here.st_dev == there.st_dev)
    GTEST_SKIP() << "no file system beside the temporary directory's at " << shm;
  expect_forecast_matches_run(
      {"a move onto another file system",
       [](const std::filesystem::path& root, const std::filesystem::path& other) {
         write_at(root / "folder/a.jpg");
         write_at(other / "s.jpg");
         std::filesystem::create_directory_symlink(other, root / "folder/shm");
       },
       {"a.jpg", "shm/a", "shm/s.jpg", "t", "shm/s.jpg", "shm/u"}},
      shm);
}

// A folder under which the immutable and append-only attributes can be set, or nothing: they
// need root and a file system that keeps them (ext4 does; tmpfs may not).
std::optional<std::filesystem::path> folder_taking_attributes() {
  std::error_code ec;
  const std::filesystem::path candidates[] = {std::filesystem::temp_directory_path(),
                                              std::filesystem::current_path(ec)};
  for (const std::filesystem::path& under : candidates) {
    if (under.empty()) continue;
    const TempFolder probe(under);
    write_at(probe / "probe");
    const int error = set_attribute(probe / "probe", FS_APPEND_FL, true);
    set_attribute(probe / "probe", FS_APPEND_FL, false);
    if (error == 0) return under;
  }
  return std::nullopt;
}

// clang-format off
const ForecastCase attribute_cases[] = {
    {"an immutable or append-only file stays, and so does its name",
     [](const std::filesystem::path& root, const std::filesystem::path&) {
       for (const char* name : {"fixed.jpg", "log.jpg", "b.jpg", "c.jpg"}) write_at(root / "folder" / name);
       set_attribute_or_throw(root / "folder/fixed.jpg", FS_IMMUTABLE_FL);
       set_attribute_or_throw(root / "folder/log.jpg", FS_APPEND_FL);
     },
     {"fixed.jpg", "x", "b.jpg", "fixed", "x.jpg", "y", "log.jpg", "l", "c.jpg", "log", "l.jpg", "m"}},
    {"an append-only folder takes files in and lets none out",
     [](const std::filesystem::path& root, const std::filesystem::path&) {
       write_at(root / "folder/keep/old.jpg");
       write_at(root / "folder/k.jpg");
       set_attribute_or_throw(root / "folder/keep", FS_APPEND_FL);
     },
     {"keep/old.jpg", "keep/new", "k.jpg", "keep/k", "keep/k.jpg", "k2", "keep/new.jpg", "z", "k2.jpg", "w"}},
    {"an immutable folder takes nothing in and lets nothing out",
     [](const std::filesystem::path& root, const std::filesystem::path&) {
       write_at(root / "folder/frozen/f.jpg");
       write_at(root / "folder/h.jpg");
       set_attribute_or_throw(root / "folder/frozen", FS_IMMUTABLE_FL);
     },
     {"frozen/f.jpg", "g", "h.jpg", "frozen/h", "h.jpg", "i", "g.jpg", "j"}},
    {"in an append-only folder of the run no file is renamed",
     [](const std::filesystem::path& root, const std::filesystem::path&) {
       write_at(root / "folder/a.jpg");
       write_at(root / "folder/b.jpg");
       set_attribute_or_throw(root / "folder", FS_APPEND_FL);
     },
     {"a.jpg", "c", "b.jpg", "a", "c.jpg", "d"}, "run.ubk"},
    {"an append-only undo file cannot be emptied for the run",
     [](const std::filesystem::path& root, const std::filesystem::path&) {
       write_at(root / "folder/a.jpg");
       write_at(root / "run.ubk");
       set_attribute_or_throw(root / "run.ubk", FS_APPEND_FL);
     },
     {"a.jpg", "b"}, "run.ubk"},
};
// clang-format on

TEST(Forecast, ForeseesFilesAndFoldersTheirAttributesKeep) {
  const std::optional<std::filesystem::path> under = folder_taking_attributes();
  if (!under)
    GTEST_SKIP()
        << "the immutable and append-only attributes need root and a file system that keeps "
           "them, under the temporary directory or the working one";
  for (const ForecastCase& c : attribute_cases) expect_forecast_matches_run(c, {}, *under);
}

// A folder with the sticky bit, owned by one user, holding a file of a second one and one of the
// ordinary user the run is made as, and a sticky subfolder of that user holding a second user's
// file. Root owns none of them.
void sticky_folder(const std::filesystem::path& root, const std::filesystem::path&) {
  namespace sfs = std::filesystem;
  constexpr uid_t folder_owner = 54321, third = 12345;
  sfs::permissions(root, sfs::perms::owner_all | sfs::perms::group_read | sfs::perms::group_exec |
                             sfs::perms::others_read | sfs::perms::others_exec);
  write_at(root / "folder/theirs.jpg");
  write_at(root / "folder/mine.jpg");
  write_at(root / "folder/drop/theirs.jpg");
  const auto own = [](const sfs::path& path, uid_t user, bool sticky_folder) {
    if (sticky_folder) sfs::permissions(path, sfs::perms::all | sfs::perms::sticky_bit);
    if (::chown(path.c_str(), user, user) != 0) throw std::runtime_error("chown failed");
  };
  own(root / "folder", folder_owner, true);
  own(root / "folder/theirs.jpg", third, false);
  own(root / "folder/mine.jpg", AsOrdinaryUser::nobody, false);
  own(root / "folder/drop", AsOrdinaryUser::nobody, true);
  own(root / "folder/drop/theirs.jpg", third, false);
}

TEST(Forecast, ForeseesTheStickyFolderRule) {
  if (::geteuid() != 0) GTEST_SKIP() << "files of other users need root to be made";
  const Rows rows = {"theirs.jpg",      "t",      "mine.jpg", "theirs", "mine.jpg", "m",
                     "drop/theirs.jpg", "drop/o", "m.jpg",    "drop/m", "t.jpg",    "u"};
  // clang-format off
  const ForecastCase cases[] = {
      {"a user who owns neither the file nor the folder may not take it out", sticky_folder, rows, {}, {},
       true},
      {"root may", sticky_folder, rows},
  };
  // clang-format on
  for (const ForecastCase& c : cases) expect_forecast_matches_run(c);
}

// Runs `body` in a child process with a mount namespace of its own, so that what it mounts is
// seen by nothing else and goes with it. The child's failures are reported by its exit status.
void in_own_mount_namespace(const std::function<void()>& body) {
  constexpr int cannot = 77;
  std::fflush(stdout);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      ::_exit(cannot);
    body();
    std::fflush(stdout);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  if (WEXITSTATUS(status) == cannot) GTEST_SKIP() << "a mount namespace of its own needs root";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's failures are above";
}

TEST(Forecast, ForeseesThatAMountPointIsBusy) {
  in_own_mount_namespace([] {
    expect_forecast_matches_run(
        {"a file something is mounted on stays, and so does its name",
         [](const std::filesystem::path& root, const std::filesystem::path&) {
           write_at(root / "mounted.jpg");
           write_at(root / "folder/mnt.jpg");
           write_at(root / "folder/b.jpg");
           if (::mount((root / "mounted.jpg").c_str(), (root / "folder/mnt.jpg").c_str(), nullptr,
                       MS_BIND, nullptr) != 0)
             throw std::runtime_error("bind mount failed");
         },
         {"mnt.jpg", "n", "b.jpg", "mnt", "n.jpg", "o", "b.jpg", "p"}});
  });
}

}  // namespace
}  // namespace brismont
