// SPDX-License-Identifier: MIT
#include "core/files_list_load.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/error.hpp"
#include "core/rtf_writer.hpp"
#include "tests/expect_error.hpp"
#include "tests/temp_folder.hpp"

namespace brismont {
namespace {

using test::TempFolder;
using Rows = std::vector<std::string>;

// Checks what loading a list file or an undo file does to a workspace: which fields it replaces,
// which it keeps, and what is left after a failure. The extension picks the kind; an undo file
// brings a folder line and then pairs of names, which may be turned round or warned about. The
// tests start from this workspace where untouched fields matter, as each field set here differs
// from what a load would give it.
Workspace before_load() {
  Workspace ws;
  ws.folder = "/earlier/";
  ws.folder_chosen = true;
  ws.file_count = 7;
  ws.renamed_count = 3;
  ws.list.assign({"old"});
  return ws;
}

// Only ".txt", in any letter case, makes a list file. The last row shows that the extension is
// taken from the file name and not from a folder on the way to it.
TEST(LoadFilesList, TheExtensionDecidesTheKind) {
  // clang-format off
  struct Case { const char* name; LoadedKind kind; };
  // clang-format on
  const Case cases[] = {{"LIST.TXT", LoadedKind::list},  {"list.txt", LoadedKind::list},
                        {"list.text", LoadedKind::undo}, {"list", LoadedKind::undo},
                        {"run.ubk", LoadedKind::undo},   {"a.txt/list", LoadedKind::undo}};
  for (const Case& c : cases) EXPECT_EQ(kind_of_file(c.name), c.kind) << c.name;
}

// "\n", "\r\n" and a lone "\r" each end one row, so "\r\n" leaves no empty row between, and the
// last line counts without a line end.
TEST(LoadFilesList, AListFileReplacesOnlyTheRows) {
  TempFolder dir;
  dir.write("list.txt", "a.jpg\nb.jpg\r\nc.jpg\rd.jpg");
  Workspace ws = before_load();
  EXPECT_EQ(load_files_list(ws, (dir / "list.txt").string()), LoadedKind::list);
  EXPECT_EQ(ws.list.rows(), (Rows{"a.jpg", "b.jpg", "c.jpg", "d.jpg"}));
  EXPECT_EQ(ws.folder, "/earlier/");
  EXPECT_EQ(ws.file_count, 7u);
  EXPECT_EQ(ws.renamed_count, 3u);
}

// The first line is the folder; after it each pair is the name a file has now and the name it goes
// back to. In run order whole pairs are reversed, not single rows: b, a, d, c becomes d, c, b, a.
// The file count is the number of full pairs, so the five rows of "cut-short" count as 2 and the
// unpaired "f.jpg" stays last.
TEST(LoadFilesList, AnUndoFileReplacesRowsFolderAndCounts) {
  // clang-format off
  struct Case { const char* name; std::string content; std::string folder; Rows rows; std::size_t files; };
  const Case cases[] = {
      // A run's own file stands in run order: the latest rename comes first.
      {"rtf", write_rtf({"/p/", "b.jpg", "a.jpg", "d.jpg", "c.jpg"}), "/p/",
       {"d.jpg", "c.jpg", "b.jpg", "a.jpg"}, 2},
      // Any other RTF (the old program's, a word processor's) loads in file order.
      {"unmarked-rtf", "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 MS Sans Serif;}}"
                       "\\f0 /p/\\par b.jpg\\par a.jpg\\par d.jpg\\par c.jpg\\par}",
       "/p/", {"b.jpg", "a.jpg", "d.jpg", "c.jpg"}, 2},
      {"plain-text", "/p/\r\nb.jpg\r\na.jpg\r\n", "/p/", {"b.jpg", "a.jpg"}, 1},
      {"folder-only", write_rtf({"/p/"}), "/p/", {}, 0},
      {"cut-short", write_rtf({"/p/", "b.jpg", "a.jpg", "d.jpg", "c.jpg", "f.jpg"}), "/p/",
       {"d.jpg", "c.jpg", "b.jpg", "a.jpg", "f.jpg"}, 2},
      {"empty", "", "", {}, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    dir.write("u.ubk", c.content);
    Workspace ws = before_load();
    EXPECT_EQ(load_files_list(ws, (dir / "u.ubk").string()), LoadedKind::undo);
    EXPECT_EQ(ws.folder, c.folder);
    EXPECT_EQ(ws.list.rows(), c.rows);
    EXPECT_EQ(ws.file_count, c.files);
    EXPECT_EQ(ws.renamed_count, 0u);
  }
}

TEST(LoadFilesList, PairsThatChainInTheOrderOfTheRunAreWarnedAbout) {
  // clang-format off
  struct Case { const char* name; const char* file; std::string content; PairOrder order; const char* chained; };
  const Case cases[] = {
      {"chain", "u.ubk", "/p/\nc.jpg\nb.jpg\nb.jpg\na.jpg\n", PairOrder::file, "b.jpg"},
      {"already-in-turning-back-order", "u.ubk", "/p/\nb.jpg\na.jpg\nc.jpg\nb.jpg\n", PairOrder::file, nullptr},
      // Some file systems take the two for one name.
      {"letter-case", "u.ubk", "/p/\nc.jpg\nB.JPG\nb.jpg\na.jpg\n", PairOrder::file, "B.JPG"},
      {"letter-case-beyond-ascii", "u.ubk", "/p/\nc.jpg\nЁЖ.jpg\nёж.jpg\na.jpg\n", PairOrder::file, "ЁЖ.jpg"},
      {"extension-taken-over", "u.ubk", "/p/\nc.jpg\nb\nb.jpg\na\n", PairOrder::file, "b.jpg"},
      {"swap", "u.ubk", "/p/\nx.jpg\ny.jpg\ny.jpg\nx.jpg\n", PairOrder::file, "y.jpg"},
      {"no-new-name", "u.ubk", "/p/\nc.jpg\n\n.jpg\na.jpg\n", PairOrder::file, nullptr},
      {"unmarked-rtf", "u.ubk", "{\\rtf1 /p/\\par c.jpg\\par b.jpg\\par b.jpg\\par a.jpg\\par}",
       PairOrder::file, "b.jpg"},
      {"run-order", "u.ubk", write_rtf({"/p/", "c.jpg", "b.jpg", "b.jpg", "a.jpg"}), PairOrder::run, nullptr},
      {"list-file", "u.txt", "c.jpg\nb.jpg\nb.jpg\na.jpg\n", PairOrder::file, nullptr},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    dir.write(c.file, c.content);
    Workspace ws;
    const LoadReport report = load_files_list_reporting(ws, (dir / c.file).string());
    EXPECT_EQ(report.order, c.order);
    if (c.chained == nullptr) {
      EXPECT_FALSE(report.warning);
    } else {
      ASSERT_TRUE(report.warning);
      EXPECT_EQ(report.warning->kind, LoadWarning::Kind::chain_in_file_order);
      EXPECT_EQ(report.warning->name, c.chained);
      EXPECT_NE(warning_text(*report.warning).find(std::string("\"") + c.chained + "\""),
                std::string::npos);
    }
  }
}

// A run did b.jpg -> c.jpg, then a.jpg -> b.jpg; another did x.jpg -> t.jpg, y.jpg -> x.jpg,
// t.jpg -> y.jpg (a swap through a free name). Their undo files are marked as in run order.
TEST(LoadFilesList, AFileMarkedAsInRunOrderIsCheckedForChainsAsItWillRun) {
  struct Case { const char* name; std::vector<std::string> pairs; const char* chained; };
  // clang-format off
  const Case cases[] = {
      {"as-written", {"c.jpg", "b.jpg", "b.jpg", "a.jpg"}, nullptr},
      // The pairs swapped by hand: taken latest first, c.jpg -> b.jpg meets b.jpg still there.
      {"pairs-moved-by-hand", {"b.jpg", "a.jpg", "c.jpg", "b.jpg"}, "b.jpg"},
      // y.jpg -> t.jpg makes the t.jpg that t.jpg -> x.jpg moves on: no chain.
      {"swap-through-a-free-name", {"t.jpg", "x.jpg", "x.jpg", "y.jpg", "y.jpg", "t.jpg"}, nullptr},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    for (const char* now : {"b.jpg", "c.jpg", "x.jpg", "y.jpg"}) dir.write(now);
    std::vector<std::string> lines = {dir.folder()};
    lines.insert(lines.end(), c.pairs.begin(), c.pairs.end());
    dir.write("run.ubk", write_rtf(lines));
    Workspace ws;
    const LoadReport report = load_files_list_reporting(ws, (dir / "run.ubk").string());
    EXPECT_EQ(report.order, PairOrder::run);
    if (c.chained == nullptr) {
      EXPECT_FALSE(report.warning);
    } else {
      ASSERT_TRUE(report.warning);
      EXPECT_EQ(report.warning->kind, LoadWarning::Kind::chain_in_run_order);
      EXPECT_EQ(report.warning->name, c.chained);
    }
  }
}

TEST(LoadFilesList, UndoFilesJoinedEndToEndAreRefused) {
  const std::string first = write_rtf({"/p/", "b.jpg", "a.jpg"});
  const std::string second = write_rtf({"/q/", "d.jpg", "c.jpg"});
  const std::string unclosed = first.substr(0, first.rfind('}'));
  const std::string plain = "/q/\nd.jpg\nc.jpg\n";
  for (const std::string& joined :
       {unclosed + second, first + second, first + plain, "/p/\nb.jpg\na.jpg\n" + plain}) {
    TempFolder dir;
    dir.write("j.ubk", joined);
    Workspace ws = before_load();
    EXPECT_STREQ(test::error_of([&] { load_files_list(ws, (dir / "j.ubk").string()); }).what(),
                 "Failed to Load Stream");
    EXPECT_EQ(ws.list.row_count(), 0u);
    EXPECT_EQ(ws.file_count, 0u);
    EXPECT_EQ(ws.folder, "/earlier/");
  }
}

// The extension wins over the content: the RTF is not interpreted, and its source becomes the
// rows.
TEST(LoadFilesList, AnUndoFileSavedAsTxtGivesItsSourceLines) {
  TempFolder dir;
  dir.write("u.txt", write_rtf({"/p/", "b", "a"}));
  Workspace ws;
  load_files_list(ws, (dir / "u.txt").string());
  ASSERT_GT(ws.list.row_count(), 0u);
  // rfind with position 0 can match only at the start, so this asks whether the row begins with
  // "{\rtf".
  EXPECT_EQ(ws.list.row(0).rfind("{\\rtf", 0), 0u);
}

TEST(LoadFilesList, Failures) {
  TempFolder dir;
  {
    Workspace ws = before_load();
    const std::string path = (dir / "none.txt").string();
    EXPECT_STREQ(test::error_of([&] { load_files_list(ws, path); }).what(),
                 ("Cannot open file " + path).c_str());
    EXPECT_EQ(ws.list.rows(), (Rows{"old"}));
  }
  // Anything that is no regular file is refused as a file that cannot be opened, without
  // waiting on it: a list file leaves the rows as they were, an undo file clears them.
  std::filesystem::create_directory(dir / "folder.ubk");
  // Opening a pipe for reading normally blocks until a writer appears, so a loader that simply
  // opened these would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo((dir / "pipe.txt").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((dir / "pipe.ubk").c_str(), 0600), 0);
  for (const char* name : {"folder.ubk", "pipe.txt", "pipe.ubk"}) {
    SCOPED_TRACE(name);
    Workspace ws = before_load();
    const std::string path = (dir / name).string();
    EXPECT_STREQ(test::error_of([&] { load_files_list(ws, path); }).what(),
                 ("Cannot open file " + path).c_str());
    // The expected rows follow from the kind, so one loop covers both the list file that keeps
    // "old" and the undo files that lose it.
    EXPECT_EQ(ws.list.rows(), kind_of_file(path) == LoadedKind::list ? Rows{"old"} : Rows{});
  }
  // An undo file that opens but cannot be read (the kernel answers EIO at address 0): rows
  // cleared and count 0, the rest kept.
  if (std::filesystem::is_regular_file("/proc/self/mem")) {
    Workspace ws = before_load();
    EXPECT_STREQ(test::error_of([&] { load_files_list(ws, "/proc/self/mem"); }).what(),
                 "Failed to Load Stream");
    EXPECT_EQ(ws.list.row_count(), 0u);
    EXPECT_EQ(ws.file_count, 0u);
    EXPECT_EQ(ws.folder, "/earlier/");
    // A successful undo load sets this count to 0; a failed one leaves it at 3.
    EXPECT_EQ(ws.renamed_count, 3u);
  }
}

}  // namespace
}  // namespace brismont
