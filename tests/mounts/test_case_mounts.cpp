// SPDX-License-Identifier: MIT
// The rename run and its forecast on the case-insensitive mounts a desktop gives: exFAT and FAT
// cards, NTFS with ignore_case, SMB shares.
#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "core/files_list_load.hpp"
#include "core/fs.hpp"
#include "core/rename_run.hpp"
#include "mounts/test_mount.hpp"
#include "run_recorder.hpp"
#include "temp_folder.hpp"

namespace brismont {
namespace {

using test::RunFixture;
using test::RunRecorder;
using test::TempFolder;
using test::TestMount;
using Names = std::vector<std::string>;

// The source of the mount a folder lies on, as the mount table names it.
std::string mount_source(const std::string& folder) {
  struct statx sx;
  if (::statx(AT_FDCWD, folder.c_str(), 0, STATX_MNT_ID, &sx) != 0) return {};
  std::ifstream table("/proc/self/mountinfo");
  for (std::string line; std::getline(table, line);) {
    std::istringstream fields(line);
    unsigned long long id = 0;
    if (!(fields >> id) || id != sx.stx_mnt_id) continue;
    std::string field;
    while (fields >> field && field != "-") {
    }
    fields >> field >> field;  // the type, then the source
    return field;
  }
  return {};
}

Names listing(const std::string& folder) {
  Names names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class OnCaseMount : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    mount_ = std::make_unique<TestMount>(GetParam());
    if (!*mount_) GTEST_SKIP() << mount_->skip_reason();
    folder_ = mount_->folder() + "/";
  }
  bool ntfs() const { return std::string(GetParam()) == "ntfs-ignore-case"; }

  void write(const std::string& name, const std::string& content) {
    std::ofstream(folder_ + name, std::ios::binary) << content;
  }
  std::string read(const std::string& name) { return TempFolder::read_path(folder_ + name); }

  // The names as the file system keeps them: on the server's disk for a share; from the image
  // for lowntfs-3g, which lists every name in lower case under ignore_case.
  Names stored_names() {
    if (!mount_->server_folder().empty()) return listing(mount_->server_folder());
    if (!ntfs()) return listing(mount_->folder());
    Names names;
    const std::string command = "ntfsls -f '" + mount_source(mount_->folder()) + "' 2>/dev/null";
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
      char line[1024];
      while (std::fgets(line, sizeof line, pipe)) {
        std::string name(line);
        while (!name.empty() && name.back() == '\n') name.pop_back();
        if (!name.empty()) names.push_back(name);
      }
      ::pclose(pipe);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // True when this mount renames at all: some refuse both the no-replace rename and hard
  // links, and rename only by a way of their own.
  bool renames_here() {
    write("probe", "");
    const fs::Folder folder(folder_);
    const int error = folder.rename_no_replace("probe", "probe2");
    std::filesystem::remove(folder_ + (error == 0 ? "probe2" : "probe"));
    return error == 0;
  }

  std::unique_ptr<TestMount> mount_;
  std::string folder_;
};

std::map<std::string, std::pair<ReasonKind, std::string>> refusals(const ResultLists& r) {
  std::map<std::string, std::pair<ReasonKind, std::string>> out;
  for (const SortedRows::Entry& e : r.cannot_rename.entries()) out[e.row] = {e.kind, e.reason};
  return out;
}

// The dry run of `list` in `folder`, then the run itself (no undo file).
void forecast_and_run(const std::string& folder, const Names& list, ResultLists& forecast,
                      ResultLists& results) {
  Workspace w;
  w.folder = folder;
  w.list.assign(list);
  forecast_renaming(w, forecast);
  RunRecorder recorder;
  begin_renaming(w, false, recorder, results);
}

TEST_P(OnCaseMount, CaseOnlyRenamesAreMadeAndTurnedBack) {
  if (!renames_here())
    GTEST_SKIP() << "this mount renames nothing yet (no no-replace rename, no hard links)";
  for (const char* name : {"a.txt", "photo.JPG", "other.txt"}) write(name, name);
  Workspace w;
  w.folder = folder_;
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
  EXPECT_EQ(stored_names(), (Names{"A.txt", "other.txt", "photo.jpg"}));
  EXPECT_EQ(read("a.txt"), "a.txt");
  EXPECT_EQ(read("other.txt"), "other.txt");

  Workspace back;
  load_files_list(back, *recorder.undo_path);
  EXPECT_EQ(back.list.pair_count(), 2u);  // one record a pair
  ResultLists turned;
  begin_renaming(back, false, recorder, turned);
  EXPECT_EQ(turned.renamed.size(), 2u);
  EXPECT_EQ(stored_names(), (Names{"a.txt", "other.txt", "photo.JPG"}));
}

TEST_P(OnCaseMount, DryRunForeseesTheRunAndEveryRefusalSaysWhy) {
  struct Row {
    const char* source;
    const char* target;
    ReasonKind refused;   // none: renamed
    bool renames_first;   // the outcome needs earlier pairs renamed
    bool ntfs_decides;    // NTFS refuses it only with windows_names, which cannot be seen
  };
  const std::string too_long = std::string(300, 'a') + ".txt";
  const std::vector<Row> rows = {
      // c.jpg is free once renamed, though the disk still holds it when f.jpg is checked.
      {"c.jpg", "Q.TXT", ReasonKind::none, true, false},
      {"f.jpg", "C.JPG", ReasonKind::none, true, false},
      {"n.txt", "q.txt", ReasonKind::name_taken, true, false},  // taken under another case
      {"k1.txt", "x:y.txt", ReasonKind::forbidden_character, false, true},
      {"k2.txt", "what?", ReasonKind::forbidden_character, false, true},
      {"k3.txt", "a|b.txt", ReasonKind::forbidden_character, false, true},
      // Refused on every Windows file system, NTFS too, whatever its options.
      {"k4.txt", "dot.", ReasonKind::trailing_dot_or_space, false, false},
      {"k5.txt", too_long.c_str(), ReasonKind::name_too_long, false, false},
      {"k6.txt", "\xff.txt", ReasonKind::not_unicode, false, false},
  };
  const bool renames = renames_here();
  const auto tried = [&](const Row& r) { return renames || !r.renames_first; };
  Names list;
  for (const Row& r : rows) {
    if (!tried(r)) continue;
    write(r.source, r.source);
    list.push_back(r.source);
    list.push_back(r.target);
  }
  if (!renames) std::cout << "this mount renames nothing yet: only the refused names are tried\n";
  ResultLists forecast, results;
  forecast_and_run(folder_, list, forecast, results);

  auto run = refusals(results);
  auto foreseen = refusals(forecast);
  for (const Row& r : rows) {
    if (!tried(r)) continue;
    SCOPED_TRACE(std::string(r.source) + " -> " + r.target);
    if (ntfs() && r.ntfs_decides) {
      EXPECT_EQ(foreseen[r.source].first, ReasonKind::unknown);
      // Renamed, or refused in words (with windows_names).
      if (run.contains(r.source)) {
        EXPECT_EQ(run[r.source].first, r.refused) << run[r.source].second;
      }
      continue;
    }
    if (r.refused == ReasonKind::none) {
      EXPECT_FALSE(run.contains(r.source)) << run[r.source].second;
      EXPECT_FALSE(foreseen.contains(r.source)) << foreseen[r.source].second;
      continue;
    }
    ASSERT_TRUE(run.contains(r.source));
    EXPECT_EQ(run[r.source].first, r.refused) << run[r.source].second;
    EXPECT_EQ(foreseen[r.source].second, run[r.source].second);
    if (r.refused != ReasonKind::name_taken) {
      EXPECT_EQ(read(r.source), r.source);
    }
  }
  EXPECT_EQ(forecast.not_found.size(), 0u);
  EXPECT_EQ(results.not_found.size(), 0u);
}

// A folder line glued to its rows (".../v_" before "k1.txt") names files of the same mount: a
// name it does not allow is refused before any rename, as the forecast says, and the file keeps
// its name and content.
TEST_P(OnCaseMount, AFolderLineGluedToItsRowsKeepsTheNameRulesOfItsMount) {
  struct Row {
    const char* source;
    const char* target;
    ReasonKind refused;
    bool ntfs_decides;  // NTFS refuses it only with windows_names, which cannot be seen
  };
  const Row rows[] = {
      {"k1.txt", "x:y.txt", ReasonKind::forbidden_character, true},
      {"k2.txt", "what?", ReasonKind::forbidden_character, true},
      {"k3.txt", "dot.", ReasonKind::trailing_dot_or_space, false},
  };
  const auto tried = [&](const Row& r) { return !(ntfs() && r.ntfs_decides); };
  Names list;
  for (const Row& r : rows) {
    if (!tried(r)) continue;
    write(std::string("v_") + r.source, r.source);
    list.push_back(r.source);
    list.push_back(r.target);
  }
  ResultLists forecast, results;
  forecast_and_run(folder_ + "v_", list, forecast, results);

  auto run = refusals(results);
  for (const Row& r : rows) {
    if (!tried(r)) continue;
    SCOPED_TRACE(std::string(r.source) + " -> " + r.target);
    ASSERT_TRUE(run.contains(r.source));
    EXPECT_EQ(run[r.source].first, r.refused) << run[r.source].second;
    EXPECT_EQ(read(std::string("v_") + r.source), r.source);
  }
  EXPECT_EQ(refusals(forecast), run);
  EXPECT_EQ(results.renamed.size(), 0u);
}

// A file system without Unix modes (fusefat answers fchmod with ENOSYS) still gets the undo file
// written whole at the end of a run with a refused pair, and the run ends without an error.
TEST_P(OnCaseMount, TheUndoFileOnTheMountTurnsTheRunBack) {
  RunFixture run({"a.jpg", "b.jpg", "c.jpg"});
  run.recorder.undo_path = folder_ + "run.ubk";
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
                         ::testing::Values("exfat", "fat", "ntfs-ignore-case", "smbnetfs",
                                           "gvfs-smb"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace brismont
