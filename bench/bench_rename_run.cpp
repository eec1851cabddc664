// SPDX-License-Identifier: MIT
// The rename run beside the floor of the bare system calls it makes per pair, in one binary and
// one folder of files. Each iteration renames every file and the next one renames them back.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/rename_run.hpp"

namespace {

using namespace brismont;

struct QuietObserver final : RunObserver {
  std::string undo_path;
  std::optional<std::string> choose_undo_file() override { return undo_path; }
  bool continue_without_undo(UndoQuestion) override { return false; }
  void progress_changed(int) override {}
  void renamed_count_changed(std::size_t) override {}
  void reread_chooser() override {}
};

// A folder of n empty files, made once per size and reused by every benchmark of that size.
class Folder {
 public:
  explicit Folder(std::size_t n) {
    std::string pattern = (std::filesystem::temp_directory_path() / "brismont-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    path_ = pattern + "/";
    for (std::size_t i = 0; i < n; ++i) {
      const int fd = ::open((path_ + name('a', i)).c_str(), O_CREAT | O_WRONLY, 0644);
      ::close(fd);
    }
    n_ = n;
  }
  ~Folder() { std::filesystem::remove_all(path_); }

  static std::string name(char side, std::size_t i) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "IMG_%c%07zu.jpg", side, i);
    return buffer;
  }
  // The rows renaming every file to the other side's name; flips the side for the next call.
  std::vector<std::string> next_rows() {
    std::vector<std::string> rows;
    rows.reserve(2 * n_);
    const char from = side_, to = side_ == 'a' ? 'b' : 'a';
    for (std::size_t i = 0; i < n_; ++i) {
      rows.push_back(name(from, i));
      rows.push_back(name(to, i).substr(0, 12));  // no extension: the run appends ".jpg"
    }
    side_ = to;
    return rows;
  }
  const std::string& path() const { return path_; }
  std::size_t size() const { return n_; }

  static Folder& of(std::size_t n) {
    static std::map<std::size_t, std::unique_ptr<Folder>> folders;
    auto& f = folders[n];
    if (!f) f = std::make_unique<Folder>(n);
    return *f;
  }

 private:
  std::string path_;
  std::size_t n_ = 0;
  char side_ = 'a';
};

void BM_RenameRun(benchmark::State& state) {
  Folder& folder = Folder::of(static_cast<std::size_t>(state.range(0)));
  const bool undo = state.range(1) != 0;
  QuietObserver observer;
  observer.undo_path = folder.path() + "../undo-bench.ubk";
  std::size_t heap = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Workspace ws;
    ws.folder = folder.path();
    ws.list.assign(folder.next_rows());
    const std::size_t before = mallinfo2().uordblks;
    ResultLists results;
    state.ResumeTiming();
    begin_renaming(ws, undo, observer, results);
    state.PauseTiming();
    if (ws.renamed_count != folder.size()) state.SkipWithError("not every file was renamed");
    heap = mallinfo2().uordblks - before;  // what the run keeps: the four result lists
    state.ResumeTiming();
  }
  std::remove(observer.undo_path.c_str());
  state.counters["us_per_file"] = benchmark::Counter(
      static_cast<double>(state.iterations() * folder.size()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["heap_bytes_per_pair"] = static_cast<double>(heap) / static_cast<double>(folder.size());
}

// The floor: stat new, stat source, rename without replace, stat new, with no bookkeeping at
// all; relative to the folder's handle as the run works, or on absolute paths. The third argument
// 3 leaves out the first look at the new name, as the run does (the no-replace rename refuses a
// taken name by itself).
void BM_Floor(benchmark::State& state) {
  Folder& folder = Folder::of(static_cast<std::size_t>(state.range(0)));
  const bool absolute = state.range(1) != 0;
  const bool look_first = state.range(2) == 4;
  for (auto _ : state) {
    state.PauseTiming();
    const std::vector<std::string> rows = folder.next_rows();
    std::vector<std::string> sources, targets;
    for (std::size_t i = 0; i < rows.size(); i += 2) {
      sources.push_back((absolute ? folder.path() : "") + rows[i]);
      targets.push_back((absolute ? folder.path() : "") + rows[i + 1] + ".jpg");
    }
    const int dir = absolute ? AT_FDCWD : ::open(folder.path().c_str(), O_PATH | O_DIRECTORY);
    state.ResumeTiming();
    struct stat st;
    for (std::size_t i = 0; i < sources.size(); ++i) {
      const char* from = sources[i].c_str();
      const char* to = targets[i].c_str();
      if (look_first) benchmark::DoNotOptimize(fstatat(dir, to, &st, AT_SYMLINK_NOFOLLOW));
      benchmark::DoNotOptimize(fstatat(dir, from, &st, AT_SYMLINK_NOFOLLOW));
      if (renameat2(dir, from, dir, to, RENAME_NOREPLACE) != 0) state.SkipWithError("rename failed");
      benchmark::DoNotOptimize(fstatat(dir, to, &st, AT_SYMLINK_NOFOLLOW));
    }
    state.PauseTiming();
    if (!absolute) ::close(dir);
    state.ResumeTiming();
  }
  state.counters["us_per_file"] = benchmark::Counter(
      static_cast<double>(state.iterations() * folder.size()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// {files, absolute paths, system calls per file}, {files, undo file}
BENCHMARK(BM_Floor)->ArgsProduct({{10000, 100000}, {0, 1}, {4, 3}})->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_RenameRun)->ArgsProduct({{10000, 100000}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace
