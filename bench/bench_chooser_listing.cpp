// SPDX-License-Identifier: MIT
// The two windows over large folders and runs: the chooser listing a folder of 100,000 files into
// its check list beside the floor of reading the same names and sorting them once, and the
// results window shown after a run of 100,000 pairs.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <QListView>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_figures.hpp"
#include "bench/bench_folder.hpp"
#include "bench/bench_platform.hpp"
#include "core/case_fold.hpp"
#include "core/fs.hpp"
#include "ui/windows.hpp"

namespace {

using namespace brismont;
using bench::Clock;
using bench::seconds_since;

// Camera names in a shuffled order, so that neither the folder nor the sort gets them sorted.
std::vector<std::string> camera_names(std::size_t n) {
  std::vector<std::string> names;
  names.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s_%07zu.jpg", i % 2 ? "IMG" : "dsc", i);
    names.emplace_back(buffer);
  }
  std::shuffle(names.begin(), names.end(), std::mt19937(42));
  return names;
}

// A folder of n empty files, removed at the end.
class Folder {
 public:
  explicit Folder(std::size_t n) {
    for (const std::string& name : camera_names(n)) files_.touch(name);
  }
  const std::string& path() const { return files_.path(); }

 private:
  bench::BenchFolder files_;
};

// The floor: every name of the folder read, then sorted once ignoring case.
double floor_pass(const std::string& folder, std::size_t& count) {
  const auto start = Clock::now();
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  while (const dirent* e = readdir(dir))
    if (e->d_name[0] != '.') names.emplace_back(e->d_name);
  closedir(dir);
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return less_ignoring_case(a, b); });
  count = names.size();
  return seconds_since(start);
}

// Runs `body` inside the modal showing that `show` starts, then closes the window.
void while_shown(QDialog& window, const std::function<void()>& show,
                 const std::function<void()>& body) {
  QTimer::singleShot(0, &window, [&] {
    body();
    window.reject();
  });
  show();
}

// Each iteration times a floor pass and the chooser's re-read back to back on the same folder
// (the disk of a shared machine drifts), the re-read ending with the check list refilled.
void BM_ChooserListingBesideFloor(benchmark::State& state) {
  const auto files = static_cast<std::size_t>(state.range(0));
  Folder folder(files);
  const std::string before = fs::current_folder();
  fs::enter_folder(folder.path());
  bench::BenchPlatform platform;
  auto windows = std::make_unique<ui::Windows>(platform);
  while_shown(
      windows->Form3, [&] { windows->Form3.show_chooser(); }, [] {});
  double floor_total = 0, listing_total = 0;
  for (auto _ : state) {
    std::size_t count = 0;
    floor_total += floor_pass(folder.path(), count);
    const auto start = Clock::now();
    windows->Form3.reread();
    const double listing = seconds_since(start);
    if (static_cast<std::size_t>(windows->Form3.CheckListBox1->model()->rowCount()) != count)
      std::abort();
    listing_total += listing;
    state.SetIterationTime(listing);
  }
  windows.reset();
  fs::enter_folder(before);
  const auto n = static_cast<double>(state.iterations());
  state.counters["floor_ms"] = floor_total / n * 1e3;
  state.counters["listing_ms"] = listing_total / n * 1e3;
  state.counters["ratio"] = listing_total / floor_total;
}

// The results window after a run of n pairs: the lists filled in run order as the run leaves
// them, then "Details..." shows the window until it has painted once.
void BM_ShowResults(benchmark::State& state) {
  const auto pairs = static_cast<std::size_t>(state.range(0));
  const std::vector<std::string> names = camera_names(pairs);
  bench::BenchPlatform platform;
  ui::Windows windows(platform);
  for (auto _ : state) {
    windows.Form2.change_results([&](ResultLists& results) {
      results.clear_lists();
      for (std::size_t i = 0; i < pairs; ++i) {
        results.handled.add(names[i]);
        (i % 10   ? results.renamed
         : i % 20 ? results.not_found
                  : results.cannot_rename)
            .add(names[i], "name taken");
      }
      results.set_totals();
    });
    const auto start = Clock::now();
    double shown = 0;
    while_shown(
        windows.Form2,
        [&] {
          windows.Form2.show_results(QStringLiteral("Results of renaming in the folder /x/"));
        },
        [&] {
          windows.Form2.repaint();
          shown = seconds_since(start);
        });
    state.SetIterationTime(shown);
  }
}

BENCHMARK(BM_ChooserListingBesideFloor)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(BM_ShowResults)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace
