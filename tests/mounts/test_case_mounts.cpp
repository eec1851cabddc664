// SPDX-License-Identifier: MIT
// The rename run and its forecast on the case-insensitive mounts a desktop gives (exFAT, FAT,
// NTFS with ignore_case), each served by FUSE over an image the test makes.
#include <gtest/gtest.h>

#include <map>

#include "core/files_list_load.hpp"
#include "core/fs.hpp"
#include "core/rename_run.hpp"
#include "tests/case_mounts.hpp"
#include "tests/run_recorder.hpp"
#include "tests/temp_folder.hpp"

namespace brismont {
namespace {

using test::CaseMount;
using test::CaseMountKind;
using test::RunRecorder;
using test::TempFolder;
using Names = std::vector<std::string>;

class OnCaseMount : public ::testing::TestWithParam<CaseMountKind> {
 protected:
  void SetUp() override {
    std::string why_not;
    mount_ = CaseMount::start(GetParam(), why_not);
    if (!mount_) GTEST_SKIP() << why_not;
  }

  void write(const std::string& name, const std::string& content) {
    std::ofstream(mount_->folder() + name, std::ios::binary) << content;
  }
  std::string read(const std::string& name) {
    return TempFolder::read_path(mount_->folder() + name);
  }
  // True when this mount renames at all: exfat-fuse and fusefat refuse both the no-replace
  // rename and hard links, and need the way through a placeholder of their own.
  bool renames_here() {
    write("probe", "");
    const fs::Folder folder(mount_->folder());
    const int error = folder.rename_no_replace("probe", "probe2");
    std::filesystem::remove(mount_->folder() + (error == 0 ? "probe2" : "probe"));
    return error == 0;
  }

  std::unique_ptr<CaseMount> mount_;
};

std::map<std::string, std::pair<ReasonKind, std::string>> refusals(const ResultLists& r) {
  std::map<std::string, std::pair<ReasonKind, std::string>> out;
  for (const SortedRows::Entry& e : r.cannot_rename.entries()) out[e.row] = {e.kind, e.reason};
  return out;
}

TEST_P(OnCaseMount, CaseOnlyRenamesAreMadeAndTurnedBack) {
  if (!renames_here())
    GTEST_SKIP() << "this mount renames nothing yet (no no-replace rename, no hard links)";
  for (const char* name : {"a.txt", "photo.JPG", "other.txt"}) write(name, name);
  Workspace w;
  w.folder = mount_->folder();
  // The third new name is the first one under another case: the first is made, the third refused.
  w.list.assign(Names{"a.txt", "A.txt", "photo.JPG", "photo.jpg", "other.txt", "A.TXT"});
  ResultLists forecast, results;
  forecast_renaming(w, forecast);
  TempFolder undo_dir;
  RunRecorder recorder;
  recorder.undo_path = undo_dir.folder() + "run.ubk";
  begin_renaming(w, true, recorder, results);

  EXPECT_EQ(results.renamed.rows(), (Names{"a.txt", "photo.JPG"}));
  ASSERT_EQ(results.cannot_rename.size(), 1u);
  EXPECT_EQ(results.cannot_rename.entries()[0].row, "other.txt");
  EXPECT_EQ(results.cannot_rename.entries()[0].kind, ReasonKind::name_taken);
  EXPECT_EQ(forecast.renamed.rows(), results.renamed.rows());
  EXPECT_EQ(refusals(forecast), refusals(results));
  // No free name is left behind, and each file holds its own content.
  EXPECT_EQ(mount_->stored_names(), (Names{"A.txt", "other.txt", "photo.jpg"}));
  EXPECT_EQ(read("a.txt"), "a.txt");
  EXPECT_EQ(read("other.txt"), "other.txt");

  Workspace back;
  load_files_list(back, *recorder.undo_path);
  EXPECT_EQ(back.list.pair_count(), 2u);  // one record a pair
  ResultLists turned;
  begin_renaming(back, false, recorder, turned);
  EXPECT_EQ(turned.renamed.size(), 2u);
  EXPECT_EQ(mount_->stored_names(), (Names{"a.txt", "other.txt", "photo.JPG"}));
}

TEST_P(OnCaseMount, DryRunForeseesTheRunAndEveryRefusalSaysWhy) {
  struct Row {
    const char* source;
    const char* target;
    ReasonKind refused;  // none: renamed
    bool renames_first;  // the outcome needs earlier pairs renamed
  };
  const std::string too_long = std::string(300, 'a') + ".txt";
  const std::vector<Row> rows = {
      // c.jpg is free once renamed, though the disk still holds it when f.jpg is checked.
      {"c.jpg", "Q.TXT", ReasonKind::none, true},
      {"f.jpg", "C.JPG", ReasonKind::none, true},
      {"n.txt", "q.txt", ReasonKind::name_taken, true},  // taken under another case
      {"k1.txt", "x:y.txt", ReasonKind::forbidden_character, false},
      {"k2.txt", "what?", ReasonKind::forbidden_character, false},
      {"k3.txt", "a|b.txt", ReasonKind::forbidden_character, false},
      {"k4.txt", "dot.", ReasonKind::trailing_dot_or_space, false},
      {"k5.txt", too_long.c_str(), ReasonKind::name_too_long, false},
      {"k6.txt", "\xff.txt", ReasonKind::not_unicode, false},
  };
  const bool renames = renames_here();
  Names list;
  for (const Row& r : rows) {
    if (r.renames_first && !renames) continue;
    write(r.source, r.source);
    list.push_back(r.source);
    list.push_back(r.target);
  }
  if (!renames) std::cout << "this mount renames nothing yet: only the refused names are tried\n";
  Workspace w;
  w.folder = mount_->folder();
  w.list.assign(list);
  ResultLists forecast, results;
  forecast_renaming(w, forecast);
  RunRecorder recorder;
  begin_renaming(w, false, recorder, results);

  auto run = refusals(results);
  auto foreseen = refusals(forecast);
  for (const Row& r : rows) {
    if (r.renames_first && !renames) continue;
    SCOPED_TRACE(std::string(r.source) + " -> " + r.target);
    if (r.refused == ReasonKind::none) {
      EXPECT_FALSE(run.contains(r.source)) << run[r.source].second;
      EXPECT_FALSE(foreseen.contains(r.source)) << foreseen[r.source].second;
      continue;
    }
    ASSERT_TRUE(run.contains(r.source));
    EXPECT_EQ(run.at(r.source).first, r.refused) << run.at(r.source).second;
    // NTFS refuses Windows' characters by an option a forecast cannot see.
    ASSERT_TRUE(foreseen.contains(r.source)) << "foreseen renamed; the run: " << run.at(r.source).second;
    const auto& [kind, reason] = foreseen.at(r.source);
    if (kind == ReasonKind::unknown) {
      EXPECT_EQ(GetParam(), CaseMountKind::lowntfs_ignore_case);
    } else {
      EXPECT_EQ(reason, run.at(r.source).second);
    }
  }
  EXPECT_EQ(forecast.not_found.size(), 0u);
  EXPECT_EQ(results.not_found.size(), 0u);
  // Nothing refused lost its file.
  for (const Row& r : rows) {
    if (r.refused != ReasonKind::none && r.refused != ReasonKind::name_taken) {
      EXPECT_EQ(read(r.source), r.source);
    }
  }
}

// A file system without Unix modes (fusefat answers fchmod with ENOSYS) still gets the undo file
// written whole at the end of a run with a refused pair, and the run ends without an error.
TEST_P(OnCaseMount, TheUndoFileOnTheMountTurnsTheRunBack) {
  test::RunFixture run({"a.jpg", "b.jpg", "c.jpg"});
  run.recorder.undo_path = mount_->folder() + "run.ubk";
  run.go({"a.jpg", "x", "b.jpg", "c.jpg", "c.jpg", "y"}, true);  // b.jpg: name taken
  EXPECT_EQ(run.results.renamed.rows(), (Names{"a.jpg", "c.jpg"}));

  Workspace back;
  load_files_list(back, *run.recorder.undo_path);
  EXPECT_EQ(back.folder, run.dir.folder());
  EXPECT_EQ(back.list.pair_count(), 2u);
  ResultLists turned;
  begin_renaming(back, false, run.recorder, turned);
  EXPECT_EQ(turned.renamed.size(), 2u);
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) EXPECT_EQ(run.dir.read(name), name);
}

INSTANTIATE_TEST_SUITE_P(Mounts, OnCaseMount,
                         ::testing::Values(CaseMountKind::exfat_fuse, CaseMountKind::fusefat,
                                           CaseMountKind::lowntfs_ignore_case),
                         [](const auto& info) {
                           switch (info.param) {
                             case CaseMountKind::exfat_fuse: return "exfat_fuse";
                             case CaseMountKind::fusefat: return "fusefat";
                             case CaseMountKind::lowntfs_ignore_case: return "lowntfs_ignore_case";
                           }
                           return "other";
                         });

}  // namespace
}  // namespace brismont
