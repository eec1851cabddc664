// SPDX-License-Identifier: MIT
// A rename run that the crash test kills: renames every "f<i>.dat" of a folder to "g<i>.dat"
// with an undo file, and kills itself with SIGKILL after the n-th rename when asked to.
//   undo_crash_child FOLDER/ UNDO_FILE FILES [KILL_AFTER]
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/rename_run.hpp"

namespace {

struct Observer final : brismont::RunObserver {
  std::string undo_path;
  std::size_t kill_after = 0;
  std::optional<std::string> choose_undo_file() override { return undo_path; }
  void renamed_count_changed(std::size_t n) override {
    if (kill_after != 0 && n == kill_after) raise(SIGKILL);
  }
};

std::string name(char c, std::size_t i) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%c%05zu.dat", c, i);
  return buffer;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  brismont::Workspace ws;
  ws.folder = argv[1];
  const std::size_t files = std::strtoul(argv[3], nullptr, 10);
  for (std::size_t i = 0; i < files; ++i) {
    ws.list.append(name('f', i));
    ws.list.append(name('g', i));
  }
  Observer observer;
  observer.undo_path = argv[2];
  if (argc > 4) observer.kill_after = std::strtoul(argv[4], nullptr, 10);
  brismont::ResultLists results;
  brismont::begin_renaming(ws, true, observer, results);
  return ws.renamed_count == files ? 0 : 1;
}
