// SPDX-License-Identifier: MIT
// A run killed at any instant leaves an undo file that turns back every rename done so far.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <thread>

#include "core/error.hpp"
#include "core/files_list_load.hpp"
#include "core/rename_run.hpp"
#include "tests/run_recorder.hpp"
#include "tests/temp_folder.hpp"

namespace brismont {
namespace {

using test::TempFolder;

constexpr std::size_t files = 3000;

std::string name(char c, std::size_t i) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%c%05zu.dat", c, i);
  return buffer;
}

// Starts the child; kills it after `delay` unless it is told to kill itself after n renames.
int run_child(const TempFolder& dir, const std::string& undo, std::chrono::microseconds delay,
              std::size_t kill_after) {
  const std::string count = std::to_string(files), kill_at = std::to_string(kill_after);
  const std::string folder = dir.folder();
  const pid_t pid = fork();
  if (pid == 0) {
    execl(BRISMONT_CRASH_CHILD, BRISMONT_CRASH_CHILD, folder.c_str(), undo.c_str(), count.c_str(),
          kill_at.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (kill_after == 0) {
    std::this_thread::sleep_for(delay);
    kill(pid, SIGKILL);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

void expect_turned_back(const char* label, std::chrono::microseconds delay,
                        std::size_t kill_after) {
  SCOPED_TRACE(label);
  TempFolder dir, elsewhere;
  for (std::size_t i = 0; i < files; ++i) dir.write(name('f', i));
  const std::string undo = (elsewhere / "crash.ubk").string();
  run_child(dir, undo, delay, kill_after);

  std::size_t renamed = 0;
  for (std::size_t i = 0; i < files; ++i) renamed += dir.has(name('g', i));
  if (kill_after != 0) {
    EXPECT_EQ(renamed, kill_after);
  }

  if (!std::filesystem::exists(undo)) {  // killed before the undo file was made
    EXPECT_EQ(renamed, 0u);
    return;
  }
  Workspace ws;
  ASSERT_NO_THROW(load_files_list(ws, undo)) << "the killed run left no readable undo file";
  if (renamed > 0) {
    EXPECT_EQ(ws.folder, dir.folder());
  }
  // Every rename that happened has its line pair. Pairs whose records were written ahead of
  // their renames may have lines too: turning back finds their new names free and leaves them.
  EXPECT_GE(ws.file_count, renamed);
  test::RunRecorder recorder;
  ResultLists results;
  begin_renaming(ws, false, recorder, results);
  EXPECT_EQ(results.renamed_total, renamed);

  std::set<std::string> present;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    present.insert(entry.path().filename().string());
  EXPECT_EQ(present.size(), files) << "no file lost";
  for (std::size_t i = 0; i < files; ++i) EXPECT_TRUE(present.count(name('f', i))) << name('f', i);
}

TEST(UndoCrash, KilledAfterAGivenRename) {
  expect_turned_back("after the first", {}, 1);
  expect_turned_back("in the middle", {}, files / 2);
  expect_turned_back("before the last", {}, files - 1);
}

TEST(UndoCrash, KilledAtAnInstantFromOutside) {
  using std::chrono::microseconds;
  for (int delay : {0, 5000, 15000, 30000, 60000}) {
    const std::string label = "killed after " + std::to_string(delay) + " us";
    expect_turned_back(label.c_str(), microseconds(delay), 0);
  }
}

// A killed run's file joined with another run's (cat a.ubk b.ubk): the second folder line would
// be a row and shift every pair after it, so the load refuses the file.
TEST(UndoCrash, AKilledRunsFileJoinedWithAnotherIsRefused) {
  TempFolder dir, elsewhere;
  for (std::size_t i = 0; i < files; ++i) dir.write(name('f', i));
  const std::string killed = (elsewhere / "killed.ubk").string();
  run_child(dir, killed, {}, 10);
  const std::string killed_bytes = TempFolder::read_path(killed);
  ASSERT_TRUE(killed_bytes.ends_with("\\par\r\n")) << "the killed run's outer group is open";

  test::RunFixture finished({"x.jpg"});
  finished.recorder.undo_path = (elsewhere / "finished.ubk").string();
  finished.go({"x.jpg", "y.jpg"}, true);
  const std::string finished_bytes = TempFolder::read_path(*finished.recorder.undo_path);

  for (const auto& [label, joined] : {std::pair{"killed first", killed_bytes + finished_bytes},
                                      std::pair{"both closed", finished_bytes + finished_bytes}}) {
    SCOPED_TRACE(label);
    elsewhere.write("joined.ubk", joined);
    Workspace ws;
    EXPECT_THROW(load_files_list(ws, (elsewhere / "joined.ubk").string()), Error);
    EXPECT_EQ(ws.list.row_count(), 0u);
  }
}

}  // namespace
}  // namespace brismont
