// SPDX-License-Identifier: MIT
// The main window beside the core alone: loading an undo file into the window until its list has
// painted, a run started from the window, and a list of a million rows up to its first paint.
// The window is shown on Qt's offscreen platform and driven through its own handlers, its
// dialogs answered by a script. Each iteration times the window and the core back to back in
// this one process (the order swapped every iteration), so that the drift of a shared machine
// falls on both alike; the figures are medians over the iterations, the ratio the median of the
// ratios within each iteration. Before each of its turns the window is painted and the event
// loop run (untimed), as between two commands of a user.
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_figures.hpp"
#include "bench/bench_folder.hpp"
#include "bench/bench_platform.hpp"
#include "bench/floor_loop.hpp"
#include "bench/photo_names.hpp"
#include "bench/process_memory.hpp"
#include "core/files_list_load.hpp"
#include "core/rename_run.hpp"
#include "core/rtf_writer.hpp"
#include "ui/windows.hpp"

namespace {

using namespace brismont;
using bench::Clock;
using bench::kMiB;
using bench::median;
using bench::reset_peak;
using bench::seconds_since;
using bench::status_bytes;

using TempFolder = bench::BenchFolder;

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::abort();
}

std::string text_of(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text.append(row).append("\r\n");
  return text;
}

// A fresh folder of n empty files IMG_a0000000.jpg..., and the rows renaming each to IMG_b...
// without an extension (the run appends the source's).
struct FilesFolder {
  TempFolder folder;
  std::vector<std::string> rows;

  explicit FilesFolder(std::size_t n) {
    rows.reserve(2 * n);
    char name[32];
    for (std::size_t i = 0; i < n; ++i) {
      std::snprintf(name, sizeof name, "IMG_a%07zu.jpg", i);
      folder.touch(name);
      rows.emplace_back(name);
      std::snprintf(name, sizeof name, "IMG_b%07zu", i);
      rows.emplace_back(name);
    }
  }
};

// Counts the paint events of a widget.
class PaintCounter final : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) : widget_(widget) { widget->installEventFilter(this); }
  ~PaintCounter() override { widget_->removeEventFilter(this); }
  int paints = 0;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == widget_ && event->type() == QEvent::Paint) ++paints;
    return false;
  }

 private:
  QWidget* widget_;
};

// The three windows of a fresh start over a scripted platform, the main window shown and
// painted, and a counter on the paints of the rename list.
struct ShownWindows {
  bench::BenchPlatform platform;
  ui::Windows windows{platform};
  ui::TForm1& form = windows.Form1;
  PaintCounter list_paints{form.ListBox1->viewport()};

  ShownWindows() {
    form.show();
    for (int i = 0; i < 1000 && !(form.windowHandle() && form.windowHandle()->isExposed()); ++i)
      QCoreApplication::processEvents();
    if (!form.windowHandle()->isExposed()) std::abort();
    settle();
  }

  /// Hands the thread to the event loop until the list has painted since the last call and a
  /// further pass finds nothing more to paint (a layout still pending would paint again).
  /// Returns the paints it took.
  int settle() {
    const int before = list_paints.paints;
    for (int pass = 0; pass < 10000; ++pass) {
      const int at = list_paints.paints;
      QCoreApplication::processEvents();
      if (list_paints.paints == at && (at > before || pass > 100)) return at - before;
    }
    std::abort();
  }

  /// Paints the whole window and lets the event loop run, as between two commands of a user
  /// (untimed): the window's commands start from the state its painting leaves.
  void idle() {
    form.repaint();
    QCoreApplication::processEvents();
  }

  /// "Load files list..." with this file chosen, up to the end of the list's paint.
  int load(const std::string& path) {
    platform.open_answers = {QString::fromStdString(path)};
    form.N4Click();
    return settle();
  }
};

// The window and the core alone, timed back to back in every iteration and in alternating order,
// so that neither side always runs on what the other left in the caches. The window's untimed
// preparation (an idle pass of the event loop, as between two clicks) runs right before it.
struct PairedTimes {
  std::vector<double> window_s, core_s, ratio;

  template <class Prepare, class Window, class Core>
  void time(benchmark::State& state, Prepare&& prepare, Window&& window, Core&& core) {
    double took_window = 0, took_core = 0;
    const auto run_window = [&] {
      prepare();
      const auto start = Clock::now();
      window();
      took_window = seconds_since(start);
    };
    const auto run_core = [&] {
      const auto start = Clock::now();
      core();
      took_core = seconds_since(start);
    };
    if (window_s.size() % 2 == 0)
      run_window(), run_core();
    else
      run_core(), run_window();
    window_s.push_back(took_window);
    core_s.push_back(took_core);
    ratio.push_back(took_window / took_core);
    state.SetIterationTime(took_window);
  }

  /// The medians per pair of n pairs, and the median ratio.
  void report_per_pair(benchmark::State& state, double n) const {
    state.counters["window_us_per_pair"] = median(window_s) / n * 1e6;
    state.counters["core_us_per_pair"] = median(core_s) / n * 1e6;
    state.counters["ratio"] = median(ratio);
  }
};

// Loading an undo file of n pairs: the window's "Load files list..." up to the end of the list's
// paint, beside load_files_list into a workspace. Each side replaces the list it loaded before.
void BM_UndoLoadWindowBesideCore(benchmark::State& state) {
  const auto pairs = static_cast<std::size_t>(state.range(0));
  TempFolder temp;
  const std::string path = temp.file("photos.ubk");
  write_file(path, write_rtf(bench::photo_undo_lines(pairs)));
  ShownWindows w;
  Workspace core;
  PairedTimes times;
  int paints = 0;
  for (auto _ : state) {
    times.time(
        state, [&] { w.idle(); }, [&] { paints = w.load(path); },
        [&] { load_files_list(core, path); });
    if (w.form.workspace().list.row_count() != 2 * pairs || core.list.row_count() != 2 * pairs)
      std::abort();
  }
  times.report_per_pair(state, static_cast<double>(pairs));
  state.counters["list_paints"] = paints;
}
BENCHMARK(BM_UndoLoadWindowBesideCore)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

struct QuietObserver final : RunObserver {
  std::string undo_path;
  std::optional<std::string> choose_undo_file() override { return undo_path; }
  bool continue_without_undo(UndoQuestion) override { std::abort(); }
};

// A run over n pairs, each side on a fresh folder of n empty files: "Begin renaming" of the
// window (its list loaded from an undo file beforehand, untimed) up to the end of the event-loop
// pass after it, beside begin_renaming of the core alone. With the undo file or without.
void BM_RunWindowBesideCore(benchmark::State& state) {
  const auto files = static_cast<std::size_t>(state.range(0));
  const bool undo = state.range(1) != 0;
  TempFolder temp;
  ShownWindows w;
  w.form.CheckBox1->setChecked(undo);
  QuietObserver observer;
  ResultLists core_results;  // kept between runs, as the results window keeps its own
  PairedTimes times;         // making and removing the folders is not timed
  for (auto _ : state) {
    FilesFolder for_window(files), for_core(files);
    std::vector<std::string> lines{for_window.folder.path()};
    lines.insert(lines.end(), for_window.rows.begin(), for_window.rows.end());
    write_file(temp.file("list.ubk"), write_rtf(lines));
    w.load(temp.file("list.ubk"));
    Workspace core;
    core.folder = for_core.folder.path();
    core.folder_chosen = true;
    core.list.assign(std::move(for_core.rows));
    const std::string window_undo = temp.file("window.ubk");
    observer.undo_path = temp.file("core.ubk");

    times.time(
        state,
        [&] {
          if (undo) w.platform.save_answers = {QString::fromStdString(window_undo)};
          w.idle();
        },
        [&] {
          w.form.Button1Click();
          QCoreApplication::processEvents();
        },
        [&] { begin_renaming(core, undo, observer, core_results); });

    if (w.form.workspace().renamed_count != files || core.renamed_count != files) std::abort();
    if (undo != std::filesystem::exists(window_undo) ||
        undo != std::filesystem::exists(observer.undo_path))
      std::abort();
    std::filesystem::remove(window_undo);
    std::filesystem::remove(observer.undo_path);
  }
  times.report_per_pair(state, static_cast<double>(files));
}
// {files, undo file}
BENCHMARK(BM_RunWindowBesideCore)
    ->ArgsProduct({{100000}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// A rename list of n rows: "Load files list..." of a list file up to the end of the list's
// paint, and the resident memory's peak around it (beside the peak of the core alone loading it
// into a workspace). The first load goes into the empty window of a fresh start; every later one
// replaces the list of the one before, beside load_files_list into a workspace doing the same.
void BM_ListFirstPaint(benchmark::State& state) {
  const auto rows = static_cast<std::size_t>(state.range(0));
  TempFolder temp;
  const std::string path = temp.file("rows.txt");
  const std::string text = text_of(bench::photo_rows(rows / 2));
  write_file(path, text);
  ShownWindows w;

  // The core alone first, in a workspace given up again before the window's load.
  double core_peak = 0;
  {
    Workspace alone;
    reset_peak();
    const double before = status_bytes("VmRSS");
    load_files_list(alone, path);
    core_peak = status_bytes("VmHWM") - before;
  }
  w.idle();
  reset_peak();
  const double rss_before = status_bytes("VmRSS");
  const auto start = Clock::now();
  w.load(path);
  const double first_s = seconds_since(start);
  const double peak_after = status_bytes("VmHWM");
  const double rss_after = status_bytes("VmRSS");
  if (w.form.workspace().list.row_count() != rows) std::abort();

  Workspace core;
  load_files_list(core, path);
  PairedTimes times;
  for (auto _ : state)
    times.time(
        state, [&] { w.idle(); }, [&] { w.load(path); }, [&] { load_files_list(core, path); });
  state.counters["first_load_paint_ms"] = first_s * 1e3;
  state.counters["replace_paint_ms"] = median(times.window_s) * 1e3;
  state.counters["core_replace_ms"] = median(times.core_s) * 1e3;
  state.counters["ratio"] = median(times.ratio);
  state.counters["file_MiB"] = static_cast<double>(text.size()) / kMiB;
  state.counters["rss_before_MiB"] = rss_before / kMiB;
  state.counters["peak_after_MiB"] = peak_after / kMiB;
  state.counters["rss_after_MiB"] = rss_after / kMiB;
  state.counters["peak_bytes_per_row"] = (peak_after - rss_before) / static_cast<double>(rows);
  state.counters["core_peak_bytes_per_row"] = core_peak / static_cast<double>(rows);
  state.counters["held_bytes_per_row"] = (rss_after - rss_before) / static_cast<double>(rows);
}
BENCHMARK(BM_ListFirstPaint)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9);


// ---- The runs at scale beside the floor ----------------------------------------------------

// The thread's own processor time, in seconds.
double thread_cpu_s() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A folder of n empty files that every measurement renames from one side's names to the other's
// (IMG_a... to IMG_b... and back), so that a million files are made once.
class SidesFolder {
 public:
  explicit SidesFolder(std::size_t n) : n_(n) {
    for (std::size_t i = 0; i < n; ++i) folder_.touch(name('a', i));
  }
  static std::string name(char side, std::size_t i) { return bench::side_name(side, i); }
  char from() const { return side_; }
  char to() const { return side_ == 'a' ? 'b' : 'a'; }
  // The rows of the next renaming; its new names have no extension (the run appends ".jpg").
  std::vector<std::string> rows() const {
    std::vector<std::string> rows;
    rows.reserve(2 * n_);
    for (std::size_t i = 0; i < n_; ++i) {
      rows.push_back(name(side_, i));
      rows.push_back(name(to(), i).substr(0, 12));
    }
    return rows;
  }
  void renamed() { side_ = to(); }
  const std::string& path() const { return folder_.path(); }
  std::size_t size() const { return n_; }

 private:
  TempFolder folder_;
  std::size_t n_;
  char side_ = 'a';
};

enum class RunKind { floor, core, core_undo, window, window_undo };
constexpr RunKind kRunKinds[] = {RunKind::floor, RunKind::core, RunKind::core_undo,
                                 RunKind::window, RunKind::window_undo};
const char* const kRunKindNames[] = {"floor", "cli", "cli_undo", "window", "window_undo"};

// What one measurement gives: the run's seconds, the main thread's processor time, the resident
// peak above what the process held right before, and the process's resident peak itself.
struct Measured {
  double s = 0, cpu_s = 0, peak_bytes = 0, process_peak_bytes = 0;
};

// The floor, the core's run (what the companion command runs) without and with the undo file,
// and the window's "Begin renaming" without and with it, all on one folder of n empty files on
// the disk of the temporary directory, in a turning order within each iteration. Before each
// measurement the file system is flushed (untimed), so that no run pays for the writes of the
// one before. The figures are medians; the ratios are medians of the ratios to each iteration's
// floor. The loaded list's memory is the window's resident size grown by its first load; the core's
// peaks are over a workspace holding the list, made afresh for each run.
void BM_RunsBesideFloor(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  SidesFolder files(n);
  TempFolder temp;
  const std::string list_path = temp.file("list.ubk"), undo_path = temp.file("run.ubk");
  const int dir = ::open(files.path().c_str(), O_PATH | O_DIRECTORY);
  const int sync_dir = ::open(files.path().c_str(), O_RDONLY | O_DIRECTORY);
  ShownWindows w;
  QuietObserver observer;
  observer.undo_path = undo_path;

  const auto write_list = [&] {
    std::vector<std::string> lines{files.path()};
    std::vector<std::string> rows = files.rows();
    lines.insert(lines.end(), rows.begin(), rows.end());
    write_file(list_path, write_rtf(lines));
  };
  write_list();
  w.idle();
  reset_peak();
  const double empty_rss = status_bytes("VmRSS");
  w.load(list_path);
  const double loaded_rss = status_bytes("VmRSS");

  std::vector<double> times[5], cpus[5], peaks[5], process_peaks[5], ratios[5];
  std::size_t turn = 0;
  for (auto _ : state) {
    Measured m[5];
    for (std::size_t j = 0; j < 5; ++j) {
      const auto k = static_cast<std::size_t>((turn + j) % 5);
      const RunKind kind = kRunKinds[k];
      const bool undo = kind == RunKind::core_undo || kind == RunKind::window_undo;
      const bool window = kind == RunKind::window || kind == RunKind::window_undo;
      // The untimed preparation: the rows, or the window's list loaded and painted.
      std::vector<std::string> sources, targets;
      std::optional<Workspace> core;
      if (kind == RunKind::floor) {
        for (std::size_t i = 0; i < n; ++i) {
          sources.push_back(SidesFolder::name(files.from(), i));
          targets.push_back(SidesFolder::name(files.to(), i));
        }
      } else if (window) {
        write_list();
        w.load(list_path);
        w.form.CheckBox1->setChecked(undo);
        if (undo) w.platform.save_answers = {QString::fromStdString(undo_path)};
        w.idle();
      } else {
        core.emplace();
        core->folder = files.path();
        core->folder_chosen = true;
        core->list.assign(files.rows());
      }
      ::syncfs(sync_dir);
      reset_peak();
      const double rss = status_bytes("VmRSS");
      const double cpu = thread_cpu_s();
      const auto start = Clock::now();
      if (kind == RunKind::floor) {
        if (bench::floor_renames(dir, sources, targets, 1) != 0) std::abort();
      } else if (window) {
        w.form.Button1Click();
        QCoreApplication::processEvents();
      } else {
        ResultLists results;
        begin_renaming(*core, undo, observer, results);
        if (core->renamed_count != n) std::abort();
      }
      const double peak = status_bytes("VmHWM");
      m[k] = {seconds_since(start), thread_cpu_s() - cpu, peak - rss, peak};
      if (window && w.form.workspace().renamed_count != n) std::abort();
      if (undo != std::filesystem::exists(undo_path)) std::abort();
      std::filesystem::remove(undo_path);
      files.renamed();
    }
    ++turn;
    for (std::size_t k = 0; k < 5; ++k) {
      times[k].push_back(m[k].s);
      cpus[k].push_back(m[k].cpu_s);
      peaks[k].push_back(m[k].peak_bytes);
      process_peaks[k].push_back(m[k].process_peak_bytes);
      ratios[k].push_back(m[k].s / m[0].s);
    }
    state.SetIterationTime(m[4].s);
  }
  ::close(dir);
  ::close(sync_dir);
  for (std::size_t k = 0; k < 5; ++k) {
    const std::string name = kRunKindNames[k];
    state.counters[name + "_s"] = median(times[k]);
    if (k > 0) state.counters[name + "_x_floor"] = median(ratios[k]);
    state.counters[name + "_cpu_s"] = median(cpus[k]);
    if (k > 0) state.counters[name + "_peak_MiB"] = median(peaks[k]) / kMiB;
  }
  // The window's process as a whole during its runs, beside it holding the loaded list: the
  // results of a run before stay in the results window, so the growth within one run says less.
  state.counters["window_process_peak_MiB"] = median(process_peaks[3]) / kMiB;
  state.counters["window_undo_process_peak_MiB"] = median(process_peaks[4]) / kMiB;
  std::vector<double> cli_undo_vs, window_undo_vs;
  for (std::size_t i = 0; i < times[0].size(); ++i) {
    cli_undo_vs.push_back(times[2][i] / times[1][i]);
    window_undo_vs.push_back(times[4][i] / times[3][i]);
  }
  state.counters["cli_undo_vs_cli"] = median(cli_undo_vs);
  state.counters["window_undo_vs_window"] = median(window_undo_vs);
  state.counters["list_loaded_MiB"] = (loaded_rss - empty_rss) / kMiB;
  state.counters["window_with_list_MiB"] = loaded_rss / kMiB;
}
// {files}
BENCHMARK(BM_RunsBesideFloor)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
