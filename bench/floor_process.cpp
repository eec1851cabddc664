// SPDX-License-Identifier: MIT
// The floor as a whole process, for bench/compare.sh: reads a list file of pairs (one name a
// line, new names with their extension) and makes the four system calls per pair on the
// folder's handle.   floor_process DIR LISTFILE
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "bench/floor_loop.hpp"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  std::ifstream list(argv[2]);
  std::vector<std::string> sources, targets;
  for (std::string a, b; std::getline(list, a) && std::getline(list, b);) {
    sources.push_back(std::move(a));
    targets.push_back(std::move(b));
  }
  const int dir = ::open(argv[1], O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return 2;
  return brismont::bench::floor_renames(dir, sources, targets) == 0 ? 0 : 1;
}
