// SPDX-License-Identifier: MIT
// The ways of renaming without replacing anything, 1,000 pairs each, in one folder: the system's
// no-replace rename (what a kernel file system such as ext4 gets), a hard link then the old name
// removed, and a placeholder made and the file moved onto it (what FUSE mounts without links
// get). Each pass renames every file and the next renames them back. The folder lies under the
// temporary directory: TMPDIR=/a/folder/on/a/mount runs it there.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_folder.hpp"
#include "core/fs.hpp"

namespace {

using namespace brismont;

constexpr std::size_t pairs = 1000;

std::string name(char side, std::size_t i) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "IMG_%c%04zu.JPG", side, i);
  return buffer;
}

void rename_all(benchmark::State& state, fs::RenameWay way) {
  bench::BenchFolder folder;
  std::vector<std::string> a, b;
  for (std::size_t i = 0; i < pairs; ++i) {
    a.push_back(name('a', i));
    b.push_back(name('b', i));
    folder.touch(a.back());
  }
  const int dir = ::open(folder.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) std::abort();
  bool forward = true;
  for (auto _ : state) {
    const auto& from = forward ? a : b;
    const auto& to = forward ? b : a;
    for (std::size_t i = 0; i < pairs; ++i) {
      if (const int error =
              fs::detail::rename_by_way(way, dir, from[i].c_str(), dir, to[i].c_str())) {
        state.SkipWithError(("rename failed: " + std::to_string(error)).c_str());
        break;
      }
    }
    forward = !forward;
  }
  ::close(dir);
  state.counters["pairs/s"] = benchmark::Counter(static_cast<double>(state.iterations() * pairs),
                                                 benchmark::Counter::kIsRate);
}

void BM_NoReplaceRename(benchmark::State& state) { rename_all(state, fs::RenameWay::no_replace); }
void BM_LinkThenUnlink(benchmark::State& state) { rename_all(state, fs::RenameWay::link); }
void BM_PlaceholderThenMove(benchmark::State& state) {
  rename_all(state, fs::RenameWay::placeholder);
}

BENCHMARK(BM_NoReplaceRename)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LinkThenUnlink)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlaceholderThenMove)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
