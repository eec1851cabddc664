// SPDX-License-Identifier: MIT
// The rename run beside the floor of the bare system calls a safe rename makes per pair, in one
// binary and one folder of files. Each pass renames every file and the next renames them back.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_figures.hpp"
#include "bench/bench_folder.hpp"
#include "bench/floor_loop.hpp"
#include "bench/periodic_sync_run.hpp"
#include "core/rename_run.hpp"

namespace {

using namespace brismont;
using bench::median;

struct QuietObserver final : RunObserver {
  std::string undo_path;
  std::optional<std::string> choose_undo_file() override { return undo_path; }
};

// A folder of n empty files, made once per size and reused by every benchmark of that size.
class Folder {
 public:
  explicit Folder(std::size_t n) : n_(n) {
    for (std::size_t i = 0; i < n; ++i) files_.touch(name('a', i));
  }

  static std::string name(char side, std::size_t i) { return bench::side_name(side, i); }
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
  const std::string& path() const { return files_.path(); }
  std::size_t size() const { return n_; }

  static Folder& of(std::size_t n) {
    static std::map<std::size_t, std::unique_ptr<Folder>> folders;
    auto& f = folders[n];
    if (!f) f = std::make_unique<Folder>(n);
    return *f;
  }

 private:
  bench::BenchFolder files_;
  std::size_t n_ = 0;
  char side_ = 'a';
};

// One pass of the rename run over the folder; returns the seconds it took.
double run_pass(Folder& folder, bool undo, QuietObserver& observer, std::size_t& heap) {
  Workspace ws;
  ws.folder = folder.path();
  ws.list.assign(folder.next_rows());
  const std::size_t before = mallinfo2().uordblks;
  ResultLists results;
  const auto start = std::chrono::steady_clock::now();
  begin_renaming(ws, undo, observer, results);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  heap = mallinfo2().uordblks - before;  // what the run keeps: the four result lists
  if (ws.renamed_count != folder.size()) std::abort();
  return took.count();
}

// One pass of the floor, relative to the folder's handle as the run works, or on absolute
// paths. With `calls` 3 the first look at the new name is left out, as the run does (the
// no-replace rename refuses a taken name by itself).
double floor_pass(Folder& folder, bool absolute, int calls) {
  const std::vector<std::string> rows = folder.next_rows();
  std::vector<std::string> sources, targets;
  for (std::size_t i = 0; i < rows.size(); i += 2) {
    sources.push_back((absolute ? folder.path() : "") + rows[i]);
    targets.push_back((absolute ? folder.path() : "") + rows[i + 1] + ".jpg");
  }
  const int dir = absolute ? AT_FDCWD : ::open(folder.path().c_str(), O_PATH | O_DIRECTORY);
  const auto start = std::chrono::steady_clock::now();
  if (bench::floor_renames(dir, sources, targets, calls) != 0) std::abort();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (!absolute) ::close(dir);
  return took.count();
}

// The disk of a shared machine drifts by up to 2x within minutes, so each iteration times a
// floor pass and a run pass back to back on the same folder and the ratio is their quotient.
// The time reported is the run's.
void BM_RunBesideFloor(benchmark::State& state) {
  Folder& folder = Folder::of(static_cast<std::size_t>(state.range(0)));
  const bool undo = state.range(1) != 0;
  QuietObserver observer;
  observer.undo_path = folder.path() + "../undo-bench.ubk";
  double floor_total = 0, run_total = 0;
  std::size_t heap = 0;
  for (auto _ : state) {
    floor_total += floor_pass(folder, false, 4);
    const double run = run_pass(folder, undo, observer, heap);
    run_total += run;
    state.SetIterationTime(run);
  }
  std::remove(observer.undo_path.c_str());
  const auto n = static_cast<double>(state.iterations());
  const auto files = static_cast<double>(folder.size());
  state.counters["floor_us_per_file"] = floor_total / n / files * 1e6;
  state.counters["run_us_per_file"] = run_total / n / files * 1e6;
  state.counters["ratio"] = run_total / floor_total;
  state.counters["heap_bytes_per_pair"] = static_cast<double>(heap) / files;
}

// The floor's variants, back to back the same way: absolute paths, and three calls per file.
void BM_FloorVariants(benchmark::State& state) {
  Folder& folder = Folder::of(static_cast<std::size_t>(state.range(0)));
  double handle4 = 0, absolute4 = 0, handle3 = 0;
  for (auto _ : state) {
    const double pass = floor_pass(folder, false, 4);
    handle4 += pass;
    absolute4 += floor_pass(folder, true, 4);
    handle3 += floor_pass(folder, false, 3);
    state.SetIterationTime(pass);
  }
  state.counters["absolute_vs_handle"] = absolute4 / handle4;
  state.counters["three_calls_vs_four"] = handle3 / handle4;
}

// ---- The durable undo run beside the run without undo and the periodic-sync one -----------

// A folder of files IMG_0000001.jpg ... IMG_<n>.jpg, whose names a shift moves down by one and
// a chain moves up by one again.
class ShapeFolder {
 public:
  explicit ShapeFolder(std::size_t n) : n_(n) {
    for (std::size_t i = 1; i <= n; ++i) files_.touch(name(i));
  }
  static std::string name(std::size_t i) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "IMG_%07zu.jpg", i);
    return buffer;
  }
  // IMG_002 -> IMG_001, IMG_003 -> IMG_002, ...: each new name was freed by the pair before.
  std::vector<std::string> shift_rows() const {
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < n_; ++i) {
      rows.push_back(name(i + 1));
      rows.push_back(name(i));
    }
    return rows;
  }
  // b -> c, then a -> b, ...: the shift's files moved back up, in run order of a chain.
  std::vector<std::string> chain_rows() const {
    std::vector<std::string> rows;
    for (std::size_t i = n_; i-- > 0;) {
      rows.push_back(name(i));
      rows.push_back(name(i + 1));
    }
    return rows;
  }
  const std::string& path() const { return files_.path(); }

 private:
  bench::BenchFolder files_;
  std::size_t n_;
};

enum class Variant { no_undo, periodic_sync, durable };
constexpr Variant kVariants[] = {Variant::no_undo, Variant::periodic_sync, Variant::durable};
const char* const kVariantNames[] = {"no_undo", "periodic", "durable"};

// One run of the rows over the folder in the variant; returns the seconds it took.
double timed_run(Variant v, const std::string& folder, std::vector<std::string> rows,
                 const std::string& undo_path) {
  Workspace ws;
  ws.folder = folder;
  ws.list.assign(std::move(rows));
  const std::size_t pairs = ws.list.pair_count();
  ResultLists results;
  QuietObserver observer;
  observer.undo_path = undo_path;
  std::size_t renamed = 0;
  const auto start = std::chrono::steady_clock::now();
  if (v == Variant::periodic_sync) {
    renamed = bench::periodic_sync_run(ws.list, folder, undo_path, results);
  } else {
    begin_renaming(ws, v == Variant::durable, observer, results);
    renamed = ws.renamed_count;
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (renamed != pairs) std::abort();
  std::remove(undo_path.c_str());
  return took.count();
}

// Every iteration times each variant back to back (in a turning order, so that a drift of the
// shared disk favours none), each on the same folder; the counters are the medians.
// Shape 0: independent names (a -> b, then back). Shape 1: a shift, then a chain moving back.
void BM_UndoRunsSideBySide(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const bool shapes = state.range(1) != 0;
  std::optional<ShapeFolder> shaped;
  Folder* plain = nullptr;
  if (shapes)
    shaped.emplace(n);
  else
    plain = &Folder::of(n);
  const std::string folder = shapes ? shaped->path() : plain->path();
  const std::string undo_path = folder + "../undo-side-by-side.ubk";
  const std::size_t kinds = shapes ? 2 : 1;
  std::vector<double> times[2][3];
  std::size_t turn = 0;
  for (auto _ : state) {
    double durable = 0;
    for (std::size_t j = 0; j < 3; ++j) {
      const std::size_t v = (turn + j) % 3;
      for (std::size_t kind = 0; kind < kinds; ++kind) {
        std::vector<std::string> rows = !shapes     ? plain->next_rows()
                                        : kind == 0 ? shaped->shift_rows()
                                                    : shaped->chain_rows();
        const double t = timed_run(kVariants[v], folder, std::move(rows), undo_path);
        times[kind][v].push_back(t);
        if (kVariants[v] == Variant::durable) durable += t;
      }
    }
    ++turn;
    state.SetIterationTime(durable);
  }
  const char* const kind_names[] = {shapes ? "shift" : "independent", "chain"};
  for (std::size_t kind = 0; kind < kinds; ++kind) {
    for (std::size_t v = 0; v < 3; ++v)
      state.counters[std::string(kind_names[kind]) + "_" + kVariantNames[v] + "_ms"] =
          median(times[kind][v]) * 1e3;
    state.counters[std::string(kind_names[kind]) + "_durable_vs_periodic"] =
        median(times[kind][2]) / median(times[kind][1]);
  }
}

// A reverse chain: one file moved on and on (IMG_0 to IMG_1, then IMG_1 to IMG_2, ...), so that
// every pair's source is brought by the pair before; without the undo file and with it, back to
// back in a turning order. With it, each pair's record can only be written once the pair before
// is renamed, and its rename waits for that record's flush.
void BM_ReverseChain(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  bench::BenchFolder files;
  files.touch(ShapeFolder::name(0));
  std::vector<std::string> rows;
  for (std::size_t i = 0; i < n; ++i) {
    rows.push_back(ShapeFolder::name(i));
    rows.push_back(ShapeFolder::name(i + 1));
  }
  const std::string undo_path = files.path() + "../undo-reverse-chain.ubk";
  std::vector<double> times[2];
  std::size_t turn = 0;
  for (auto _ : state) {
    for (std::size_t j = 0; j < 2; ++j) {
      const std::size_t v = (turn + j) % 2;
      const double t =
          timed_run(v == 0 ? Variant::no_undo : Variant::durable, files.path(), rows, undo_path);
      times[v].push_back(t);
      if (::rename(files.file(ShapeFolder::name(n)).c_str(),
                   files.file(ShapeFolder::name(0)).c_str()) != 0)
        std::abort();
    }
    ++turn;
    state.SetIterationTime(times[1].back());
  }
  state.counters["no_undo_us_per_pair"] = median(times[0]) / static_cast<double>(n) * 1e6;
  state.counters["undo_us_per_pair"] = median(times[1]) / static_cast<double>(n) * 1e6;
  state.counters["undo_vs_no_undo"] = median(times[1]) / median(times[0]);
}

// {files, undo file}
BENCHMARK(BM_RunBesideFloor)
    ->ArgsProduct({{10000, 100000}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);
// {files, shapes}
BENCHMARK(BM_UndoRunsSideBySide)
    ->ArgsProduct({{100000}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
// {pairs}
BENCHMARK(BM_ReverseChain)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_FloorVariants)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
