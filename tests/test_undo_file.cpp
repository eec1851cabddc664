// SPDX-License-Identifier: MIT
// Runs that write their undo file, and runs over the loaded undo file that turn them back.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "core/error.hpp"
#include "core/files_list_load.hpp"
#include "core/fs.hpp"
#include "core/rename_run.hpp"
#include "core/rtf_reader.hpp"
#include "tests/failing_call.hpp"
#include "tests/run_recorder.hpp"
#include "tests/temp_folder.hpp"

namespace brismont {
namespace {

using test::RunRecorder;
using test::TempFolder;
using Rows = std::vector<std::string>;

struct UndoRun : test::RunFixture {
  TempFolder elsewhere;  // the undo file lives outside the renamed folder

  explicit UndoRun(const Rows& files) : RunFixture(files) {
    recorder.undo_path = (elsewhere / "run.ubk").string();
  }
  void go(const Rows& rows) { RunFixture::go(rows, true); }
  Rows undo_lines() const { return read_undo_text(elsewhere.read("run.ubk")).to_strings(); }
  // Loads the undo file into a fresh workspace and runs it without an undo file of its own.
  void turn_back() {
    workspace = Workspace();
    workspace.renamed_count = 9;
    EXPECT_EQ(load_files_list(workspace, *recorder.undo_path), LoadedKind::undo);
    EXPECT_EQ(workspace.renamed_count, 0u);
    begin_renaming(workspace, false, recorder, results);
  }
};

TEST(UndoFile, HoldsTheFolderAndEachRenameInRunOrderAndTurnsItBack) {
  UndoRun run({"a.jpg", "c.jpg", "x.jpg"});
  run.go({"a.jpg", "b.jpg", "missing", "m", "c.jpg", "d", "x.jpg", "nosuchdir/y"});
  EXPECT_EQ(run.undo_lines(), (Rows{run.dir.folder(), "b.jpg", "a.jpg", "d.jpg", "c.jpg"}));
  run.turn_back();
  EXPECT_EQ(run.workspace.folder, run.dir.folder());
  // The file holds the renames in run order; loaded, the latest comes first.
  EXPECT_EQ(run.workspace.list.rows(), (Rows{"d.jpg", "c.jpg", "b.jpg", "a.jpg"}));
  EXPECT_EQ(run.workspace.file_count, 2u);
  EXPECT_EQ(run.results.renamed_total, 2u);
  for (const char* f : {"a.jpg", "c.jpg", "x.jpg"}) EXPECT_EQ(run.dir.read(f), f);
}

TEST(UndoFile, TurnsBackChainsSwapsAndCycles) {
  // clang-format off
  struct Case { const char* name; Rows files; Rows rows; };
  const Case cases[] = {
      {"chain", {"a.jpg", "b.jpg"}, {"b.jpg", "c.jpg", "a.jpg", "b.jpg"}},
      {"swap-through-a-free-name", {"a.jpg", "b.jpg"}, {"a.jpg", "t.jpg", "b.jpg", "a.jpg", "t.jpg", "b.jpg"}},
      {"cycle-of-one-file", {"a.jpg"}, {"a.jpg", "b.jpg", "b.jpg", "a.jpg"}},
      {"cycle-of-three", {"a.jpg", "b.jpg", "c.jpg"},
       {"a.jpg", "t", "c.jpg", "a", "b.jpg", "c", "t.jpg", "b"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UndoRun run(c.files);
    run.go(c.rows);
    ASSERT_EQ(run.results.renamed_total, c.rows.size() / 2);
    run.turn_back();
    EXPECT_EQ(run.results.renamed_total, c.rows.size() / 2);
    for (const std::string& f : c.files) EXPECT_EQ(run.dir.read(f), f);
    EXPECT_EQ(
        static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(run.dir.path()),
                                               std::filesystem::directory_iterator())),
        c.files.size());
  }
}

// The contents of a folder and its subfolders: each path and what the file holds.
std::map<std::string, std::string> contents(const TempFolder& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
    out[e.path().lexically_relative(dir.path()).string()] =
        e.is_regular_file() ? TempFolder::read_path(e.path()) : "/";
  return out;
}

// Looks at the undo file after every rename, as a power cut would find it: each record with the
// name its file had, and whether a file was under that name at that moment.
struct WatchesTheRecords : RunRecorder {
  const TempFolder* dir = nullptr;
  std::size_t from = 0;  // the first renamed count to look at
  // clang-format off
  struct Seen { std::string old_name; bool there; };
  // clang-format on
  std::vector<Seen> seen;
  void renamed_count_changed(std::size_t n) override {
    RunRecorder::renamed_count_changed(n);
    if (n == 0 || n < from) return;
    const std::string bytes = TempFolder::read_path(*undo_path);
    Rows lines = read_undo_text(bytes).to_strings();
    if (!bytes.ends_with("\\par\r\n") && lines.size() > 1)
      lines.pop_back();  // a record half written
    for (std::size_t i = 2; i < lines.size(); i += 2)
      seen.push_back({lines[i], dir->has(lines[i])});
  }
};

TEST(UndoFile, RecordsWrittenAheadOfTheRenamesChangeNoOutcome) {
  // Each shape comes after many independent pairs, so that its pairs are checked and recorded
  // while earlier ones still wait for their renames.
  // clang-format off
  struct Case { const char* name; Rows files; Rows rows; };
  const Case cases[] = {
      {"chain-in-run-order", {"a", "b"}, {"b", "c", "a", "b"}},
      {"chain-the-other-way", {"a", "b"}, {"a", "b", "b", "c"}},
      {"swap-through-a-free-name", {"a", "b"}, {"a", "t", "b", "a", "t", "b"}},
      {"cycle", {"a"}, {"a", "b", "b", "a"}},
      {"shift", {"i2", "i3", "i4"}, {"i2", "i1", "i3", "i2", "i4", "i3"}},
      {"another-spelling", {"A", "a"}, {"A", "x", "a", "y", "X", "z"}},
      {"the-same-source-twice", {"a"}, {"a", "b", "a", "c", "b", "a", "a", "d"}},
      {"taken-away-through-a-separator", {"b"}, {"./b", "z", "b", "w"}},
      {"brought-through-a-separator", {"a"}, {"a", "./n", "n", "m"}},
      {"into-a-subfolder-and-out", {"a", "sub/"}, {"a", "sub/a", "sub/a", "a2", "a2", "a"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rows files = c.files, rows;
    for (int i = 0; i < 300; ++i) {
      files.push_back("p" + std::to_string(i));
      rows.push_back("p" + std::to_string(i));
      rows.push_back("q" + std::to_string(i));
    }
    rows.insert(rows.end(), c.rows.begin(), c.rows.end());
    for (int i = 0; i < 20; ++i) {
      files.push_back("r" + std::to_string(i));
      rows.push_back("r" + std::to_string(i));
      rows.push_back("s" + std::to_string(i));
    }
    const auto stage = [&](TempFolder& dir) {
      for (const std::string& f : files) {
        if (f.ends_with('/'))
          std::filesystem::create_directory(dir / f);
        else
          dir.write(f);
      }
    };
    UndoRun with_undo({});
    test::RunFixture without({});
    stage(with_undo.dir);
    stage(without.dir);
    const auto before = contents(with_undo.dir);
    WatchesTheRecords watch;
    watch.dir = &with_undo.dir;
    watch.from = 280;  // near the shape, after the pairs before it
    watch.undo_path = with_undo.recorder.undo_path;
    with_undo.workspace.list.assign(rows);
    begin_renaming(with_undo.workspace, true, watch, with_undo.results);
    without.go(rows, false);
    // A record whose rename never happened names a file that was there: turning back leaves it.
    const Rows renamed = with_undo.results.renamed.rows();
    for (const WatchesTheRecords::Seen& s : watch.seen) {
      if (std::find(renamed.begin(), renamed.end(), s.old_name) == renamed.end()) {
        EXPECT_TRUE(s.there) << s.old_name;
      }
    }
    for (SortedRows ResultLists::*list :
         {&ResultLists::handled, &ResultLists::renamed, &ResultLists::not_found})
      EXPECT_EQ((with_undo.results.*list).rows(), (without.results.*list).rows());
    ASSERT_EQ(with_undo.results.cannot_rename.rows(), without.results.cannot_rename.rows());
    for (std::size_t i = 0; i < without.results.cannot_rename.size(); ++i)
      EXPECT_EQ(with_undo.results.cannot_rename.entries()[i].reason,
                without.results.cannot_rename.entries()[i].reason);
    EXPECT_EQ(contents(with_undo.dir), contents(without.dir));
    // The file names exactly the renames done, and turns them back.
    EXPECT_EQ(with_undo.undo_lines().size(), 1 + 2 * with_undo.results.renamed_total);
    with_undo.turn_back();
    EXPECT_EQ(contents(with_undo.dir), before);
  }
}

TEST(UndoFile, TheFinalSaveKeepsTheFileItselfItsModeAndItsOwner) {
  UndoRun run({"a.jpg"});
  run.elsewhere.write("run.ubk", "an older undo file");
  ASSERT_EQ(::chmod(run.recorder.undo_path->c_str(), 0640), 0);
  const auto before = fs::file_id(*run.recorder.undo_path);
  run.go({"a.jpg", "b"});
  EXPECT_EQ(fs::file_id(*run.recorder.undo_path), before)
      << "the same file, not one put in its place";
  struct stat st {};
  ASSERT_EQ(::stat(run.recorder.undo_path->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(run.undo_lines(), (Rows{run.dir.folder(), "b.jpg", "a.jpg"}));
}

TEST(UndoFile, TheFinalSaveLeavesOutTheRecordsOfRefusedRenamesNeverRewritingThem) {
  // clang-format off
  struct Case { const char* name; bool no_file_beside; bool through_a_link; bool unreadable; };
  const Case cases[] = {
      {"a-new-file-put-in-its-place", false, false, false},
      {"left-as-a-kill-leaves-it-where-no-file-can-be-made-beside-it", true, false, false},
      {"a-new-file-beside-the-links-target-the-link-stays", false, true, false},
      // The records are then kept in memory too, for the save to leave some out.
      {"a-file-that-cannot-be-read-back", false, false, true},
      {"left-as-a-kill-and-cannot-be-read-back", true, false, true},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UndoRun run({"a.jpg", "b.jpg", "c.jpg"});
    run.elsewhere.write("run.ubk", "an older undo file");
    ASSERT_EQ(::chmod(run.recorder.undo_path->c_str(), 0640), 0);
    if (c.through_a_link) {
      std::filesystem::create_symlink("run.ubk", run.elsewhere / "link.ubk");
      run.recorder.undo_path = (run.elsewhere / "link.ubk").string();
    }
    const auto before = fs::file_id((run.elsewhere / "run.ubk").string());
    {
      std::optional<test::FailingCall> no_file, unreadable;
      if (c.no_file_beside) no_file.emplace(fs::Call::create, EACCES, 1);  // the undo file is made
      if (c.unreadable) unreadable.emplace(fs::Call::read, EACCES);
      run.go({"a.jpg", "b", "missing.jpg", "m", "c.jpg", "d"});
    }
    ASSERT_EQ(run.results.renamed.rows(), (Rows{"c.jpg"}));  // b.jpg is taken
    // Without a new file the refused pair's record stays: turning back finds a.jpg still there.
    const Rows exact{run.dir.folder(), "d.jpg", "c.jpg"};
    const Rows as_killed{run.dir.folder(), "b.jpg", "a.jpg", "d.jpg", "c.jpg"};
    EXPECT_EQ(read_undo_text(run.elsewhere.read("run.ubk")).to_strings(),
              c.no_file_beside ? as_killed : exact);
    EXPECT_EQ(fs::file_id((run.elsewhere / "run.ubk").string()) == before, c.no_file_beside);
    if (c.through_a_link) {
      EXPECT_TRUE(std::filesystem::is_symlink(run.elsewhere / "link.ubk"));
    }
    struct stat st {};
    ASSERT_EQ(::stat((run.elsewhere / "run.ubk").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    const auto entries = std::distance(std::filesystem::directory_iterator(run.elsewhere.path()),
                                       std::filesystem::directory_iterator());
    EXPECT_EQ(entries, c.through_a_link ? 2 : 1) << "nothing left beside the undo file";
    run.turn_back();
    for (const char* f : {"a.jpg", "b.jpg", "c.jpg"}) EXPECT_EQ(run.dir.read(f), f);
  }
}

// Stands for another program (or the user) that does something to the undo file while the run
// works: after the first rename.
struct ActsDuringTheRun : RunRecorder {
  std::function<void()> act;
  void renamed_count_changed(std::size_t n) override {
    RunRecorder::renamed_count_changed(n);
    if (n == 1) act();
  }
};

TEST(UndoFile, AnUndoFileThatVanishesDuringTheRunIsNeverLostSilently) {
  using Kind = UndoFileLost::Kind;
  struct Case {
    const char* name;
    std::function<void(const TempFolder& dir, const TempFolder& elsewhere)> act;
    std::optional<Kind> error;  // nothing: the run ends as usual
    const char* records;        // where the records are, under `elsewhere` or the renamed folder
  };
  // clang-format off
  const Case cases[] = {
      {"removed: written anew at its path",
       [](const TempFolder&, const TempFolder& e) { std::filesystem::remove(e / "sub/run.ubk"); },
       std::nullopt, "sub/run.ubk"},
      {"replaced: the other file is kept, the records go beside it",
       [](const TempFolder&, const TempFolder& e) {
         std::filesystem::remove(e / "sub/run.ubk");
         e.write("sub/run.ubk", "another program's file");
         e.write("sub/run.ubk.1", "and another");
       },
       Kind::records_elsewhere, "sub/run.ubk.2"},
      {"its folder removed: lost",
       [](const TempFolder&, const TempFolder& e) { std::filesystem::remove_all(e / "sub"); },
       Kind::lost, nullptr},
      {"its folder renamed: the records stay in the file where it now lies",
       [](const TempFolder&, const TempFolder& e) { std::filesystem::rename(e / "sub", e / "moved"); },
       Kind::records_elsewhere, "moved/run.ubk"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UndoRun run({"a.jpg", "b.jpg", "c.jpg"});
    std::filesystem::create_directory(run.elsewhere / "sub");
    ActsDuringTheRun acts;
    acts.undo_path = (run.elsewhere / "sub/run.ubk").string();
    acts.act = [&] { c.act(run.dir, run.elsewhere); };
    run.workspace.list.assign(
        {"a.jpg", "x", "b.jpg", "c.jpg", "c.jpg", "y"});  // b.jpg: c.jpg is taken
    std::optional<UndoFileLost> lost;
    try {
      begin_renaming(run.workspace, true, acts, run.results);
    } catch (const UndoFileLost& e) {
      lost = e;
    }
    EXPECT_EQ(run.results.renamed.rows(), (Rows{"a.jpg", "c.jpg"}));
    ASSERT_EQ(lost.has_value(), c.error.has_value());
    if (lost) {
      EXPECT_EQ(lost->kind(), *c.error);
      EXPECT_EQ(lost->path(), *acts.undo_path);
      EXPECT_NE(std::string(lost->what()).find(*acts.undo_path), std::string::npos) << lost->what();
      if (c.records) {
        EXPECT_EQ(lost->records_path(), (run.elsewhere / c.records).string());
      }
    }
    if (c.name == cases[1].name) {
      EXPECT_EQ(run.elsewhere.read("sub/run.ubk"), "another program's file");
    }
    if (!c.records) continue;
    // The file named turns back exactly the renames done.
    run.recorder.undo_path = (run.elsewhere / c.records).string();
    EXPECT_EQ(read_undo_text(run.elsewhere.read(c.records)).to_strings(),
              (Rows{run.dir.folder(), "x.jpg", "a.jpg", "y.jpg", "c.jpg"}));
    run.turn_back();
    for (const char* f : {"a.jpg", "b.jpg", "c.jpg"}) EXPECT_EQ(run.dir.read(f), f);
  }
}

TEST(UndoFile, AnUndoPathThroughALinkThatThePairsRenameKeepsItsRecords) {
  UndoRun run({"a.jpg"});
  TempFolder target;
  std::filesystem::create_directory_symlink(target.path(), run.dir / "link");
  run.recorder.undo_path = (run.dir / "link/run.ubk").string();
  {  // the link renamed: the path leads nowhere, the file lies on in the link's folder
    const UndoFileLost e = [&] {
      try {
        run.go({"a.jpg", "b", "link", "link2"});
      } catch (const UndoFileLost& e) {
        return e;
      }
      throw std::runtime_error("the run ended as if its undo file were there");
    }();
    EXPECT_EQ(e.kind(), UndoFileLost::Kind::records_elsewhere);
    EXPECT_EQ(e.records_path(), (target / "run.ubk").string());
  }
  {  // another link put under its name: what it leads to is not ours, the records go beside it
    TempFolder other;
    other.write("run.ubk", "another program's file");
    run.workspace.list.assign({"b.jpg", "c", "link", "link3", "link4", "link"});
    std::filesystem::create_directory_symlink(other.path(), run.dir / "link4");
    run.recorder.undo_path = (run.dir / "link/run.ubk").string();
    std::filesystem::rename(run.dir / "link2", run.dir / "link");
    try {
      begin_renaming(run.workspace, true, run.recorder, run.results);
      ADD_FAILURE() << "the run ended as if its undo file were there";
    } catch (const UndoFileLost& e) {
      EXPECT_EQ(e.kind(), UndoFileLost::Kind::records_elsewhere);
      EXPECT_EQ(e.records_path(), (run.dir / "link/run.ubk.1").string());
    }
    EXPECT_EQ(other.read("run.ubk"), "another program's file");
    EXPECT_EQ(read_undo_text(other.read("run.ubk.1")).to_strings(),
              (Rows{run.dir.folder(), "c.jpg", "b.jpg", "link3", "link", "link", "link4"}));
  }
}

TEST(UndoFile, AnOldNameWithoutExtensionComesBackWithTheCurrentOne) {
  UndoRun run({"README"});
  run.go({"README", "notes.txt"});
  EXPECT_EQ(run.undo_lines(), (Rows{run.dir.folder(), "notes.txt", "README"}));
  run.turn_back();
  EXPECT_EQ(run.dir.read("README.txt"), "README");
}

TEST(UndoFile, AMoveIntoASubfolderTurnsBackThatVeryFile) {
  UndoRun run({"a.jpg", "b.jpg"});
  std::filesystem::create_directory(run.dir / "old");
  run.go({"a.jpg", "old/b"});
  EXPECT_EQ(run.undo_lines(), (Rows{run.dir.folder(), "old/b.jpg", "a.jpg"}));
  run.turn_back();
  EXPECT_EQ(run.dir.read("a.jpg"), "a.jpg");
  EXPECT_EQ(run.dir.read("b.jpg"), "b.jpg");  // the unrelated b.jpg is left alone
  EXPECT_FALSE(run.dir.has("old/b.jpg"));
}

TEST(UndoFile, NamesOfAnyBytesRoundTripOnTheDisk) {
  const Rows names = {"Фото 01.jpg",
                      "café.png",
                      "写真.gif",
                      "🎉.txt",
                      "back\\slash{}.x",
                      "tab\tand\rcr\nlf.y",
                      std::string("\xff\xfe raw.z")};
  UndoRun run(names);
  Rows rows;
  for (std::size_t i = 0; i < names.size(); ++i) {
    rows.push_back(names[i]);
    rows.push_back(std::string("n").append(std::to_string(i)));
  }
  run.go(rows);
  ASSERT_EQ(run.results.renamed_total, names.size());
  run.turn_back();
  for (const std::string& name : names) EXPECT_EQ(run.dir.read(name), name);
}

TEST(UndoFile, WhileTheRunWorksTheFileAlreadyHoldsEveryRenameDone) {
  struct Peek : RunRecorder {
    std::string path;
    std::vector<Rows> seen;
    void renamed_count_changed(std::size_t n) override {
      RunRecorder::renamed_count_changed(n);
      if (n > 0) seen.push_back(read_undo_text(TempFolder::read_path(path)).to_strings());
    }
  };
  UndoRun run({"a", "b"});
  Peek peek;
  peek.path = (run.elsewhere / "run.ubk").string();
  peek.undo_path = peek.path;
  run.workspace.list.assign({"a", "x", "b", "y"});
  begin_renaming(run.workspace, true, peek, run.results);
  const std::string f = run.dir.folder();
  // Records of the pairs ahead may be in the file already.
  ASSERT_EQ(peek.seen.size(), 2u);
  EXPECT_EQ(Rows(peek.seen[0].begin(), peek.seen[0].begin() + 3), (Rows{f, "x", "a"}));
  EXPECT_EQ(peek.seen[1], (Rows{f, "x", "a", "y", "b"}));
  const std::string bytes = run.elsewhere.read("run.ubk");
  EXPECT_EQ(bytes[bytes.find_last_not_of("\r\n")], '}');  // the final save closes the document
}

TEST(UndoFile, TheRunNeverMovesItsUndoFileNorAnythingOntoItsName) {
  // The undo file inside the renamed folder: the first pair would move it away, the second put
  // the photo in its place, for the final save to overwrite.
  test::RunFixture run({"photo.jpg", "other.jpg"});
  run.recorder.undo_path = run.dir.folder() + "u.ubk";
  run.go({"u.ubk", "v.ubk", "photo.jpg", "u.ubk", "other.jpg", "U.UBK"}, true);
  EXPECT_EQ(run.dir.read("photo.jpg"), "photo.jpg");
  EXPECT_FALSE(run.dir.has("v.ubk"));
  ASSERT_EQ(run.results.cannot_rename.size(), 2u);
  for (const auto& e : run.results.cannot_rename.entries())
    EXPECT_EQ(e.kind, ReasonKind::undo_file) << e.row;
  // A name that only looks like the undo file's is an ordinary file.
  EXPECT_EQ(run.results.renamed.rows(), (Rows{"other.jpg"}));
  EXPECT_EQ(read_undo_text(run.dir.read("u.ubk")), (Rows{run.dir.folder(), "U.UBK", "other.jpg"}));
}

TEST(UndoFile, ARelativeFolderIsRecordedAsTheAbsoluteOne) {
  UndoRun run({"a.jpg"});
  const auto start = std::filesystem::current_path();
  std::filesystem::current_path(run.dir.path().parent_path());
  run.workspace.folder = run.dir.path().filename().string() + "/";
  run.go({"a.jpg", "b"});
  std::filesystem::current_path(run.elsewhere.path());  // turned back from somewhere else
  run.turn_back();
  std::filesystem::current_path(start);
  EXPECT_EQ(run.workspace.folder, run.dir.folder());
  EXPECT_EQ(run.dir.read("a.jpg"), "a.jpg");
}

TEST(UndoFile, AnEmptyRunLeavesTheFolderLineAlone) {
  UndoRun run({});
  run.go({});
  EXPECT_EQ(run.undo_lines(), (Rows{run.dir.folder()}));
}

// ---- Undo files saved again by word processors ---------------------------------------------

// The files of tests/data/resaved (tools/make-resaved-undo-files.sh) come from one real run: each
// file of its folder afterwards, and the name it had, which is also its content.
const std::pair<const char*, const char*> kAfterTheResavedRun[] = {
    {"c.txt", "b.txt"},     {"b.txt", "a.txt"},  // a chain: b.txt -> c.txt, then a.txt -> b.txt
    {"y.txt", "x.txt"},     {"x.txt", "y.txt"},  // a swap through t.txt
    {"Ёлка.txt", "ёж.txt"}, {"один.txt", "{1}.txt"},
};

std::string resaved(const char* name) {
  return (std::filesystem::path(BRISMONT_TEST_DATA) / "resaved" / name).string();
}

TEST(UndoFile, FilesSavedAgainByWordProcessorsKeepTheRunOrderAndTurnChainsBack) {
  for (const char* name : {"run.ubk", "run-libreoffice.ubk", "run-abiword.ubk"}) {
    SCOPED_TRACE(name);
    TempFolder dir;
    for (const auto& [now, was] : kAfterTheResavedRun) dir.write(now, was);
    Workspace ws;
    const LoadReport report = load_files_list_reporting(ws, resaved(name));
    EXPECT_EQ(report.order, PairOrder::run);
    EXPECT_FALSE(report.warning);
    EXPECT_EQ(ws.folder, "/tmp/brismont-resaved/Фото/");
    EXPECT_EQ(ws.file_count, 7u);
    ws.folder = dir.folder();
    RunRecorder recorder;
    ResultLists results;
    begin_renaming(ws, false, recorder, results);
    EXPECT_EQ(results.renamed_total, 7u);
    for (const auto& [now, was] : kAfterTheResavedRun) EXPECT_EQ(dir.read(was), was);
    EXPECT_FALSE(dir.has("t.txt"));
  }
}

TEST(UndoFile, FilesSavedAgainWithoutTheMarkLoadAsTheyStandAndWarnOfTheChain) {
  // Saved again from an earlier version's file, whose mark the word processors dropped.
  for (const char* name : {"earlier-libreoffice.ubk", "earlier-abiword.ubk"}) {
    SCOPED_TRACE(name);
    Workspace ws;
    const LoadReport report = load_files_list_reporting(ws, resaved(name));
    EXPECT_EQ(report.order, PairOrder::file);
    ASSERT_TRUE(report.warning);
    EXPECT_EQ(report.warning->kind, LoadWarning::Kind::chain_in_file_order);
    EXPECT_EQ(report.warning->name, "b.txt");
    EXPECT_EQ(ws.list.rows(),
              (Rows{"c.txt", "b.txt", "b.txt", "a.txt", "t.txt", "x.txt", "x.txt", "y.txt", "y.txt",
                    "t.txt", "Ёлка.txt", "ёж.txt", "один.txt", "{1}.txt"}));
  }
}

}  // namespace
}  // namespace brismont
