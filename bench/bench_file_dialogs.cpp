// SPDX-License-Identifier: MIT
// The two file dialogs of the real desktop (QtPlatform) in a folder of many files whose names
// their filters leave out (photos, *.jpg), beside the same dialog in an empty folder: the time
// until the dialog shows, the time until the process has done all it does for the folder (no
// thread of it busy any more), the processor time spent meanwhile, and the resident memory the
// process has grown by then. Then a run of 100,000 pairs from "Begin renaming" with the undo file
// named in the real save dialog, which opens in the folder being renamed and stays open a while
// as when a person types the name, beside the same run without the undo file: the resident
// memory's peak of each.
//
// Then the completion of a path typed into the save dialog's "File name:" over a folder of
// 1,000,000 undo files, all of whose names the path and the letters typed after it match: the
// time from the key that ends the path to the popup shown, the time each further letter takes
// while the folder is read and once it has been read, the time until the process is idle again,
// and the resident memory grown by then.
//
// The folders of 100,000 and 1,000,000 empty files take a minute to make: they are made once
// under $BRISMONT_BENCH_FOLDERS (default: the temporary directory's brismont-bench-dialogs/) and
// kept for the next run.
#include <QApplication>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QDialog>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_figures.hpp"
#include "bench/bench_folder.hpp"
#include "bench/process_memory.hpp"
#include "core/fs.hpp"
#include "core/rtf_writer.hpp"
#include "ui/platform.hpp"
#include "ui/windows.hpp"

namespace {

using namespace brismont;
using bench::Clock;
using bench::kMiB;
using bench::median;
using bench::reset_peak;
using bench::seconds_since;
using bench::status_bytes;

// Processor time of every thread of the process.
double process_cpu_s() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Runs the event loop for a while.
void pump(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// A folder of n empty photo files in a shuffled-looking order of creation (or, `undo_files`, of
// undo files all named alike), made once and kept: a marker written last tells a complete one.
std::string photo_folder(std::size_t n, bool undo_files = false) {
  const char* root = std::getenv("BRISMONT_BENCH_FOLDERS");
  const std::filesystem::path base =
      root != nullptr && *root != '\0'
          ? std::filesystem::path(root)
          : std::filesystem::temp_directory_path() / "brismont-bench-dialogs";
  const std::filesystem::path folder =
      base / ((undo_files ? "undo-" : "files-") + std::to_string(n));
  if (!std::filesystem::exists(folder / ".complete")) {
    std::filesystem::create_directories(folder);
    char name[32];
    for (std::size_t i = 0; i < n; ++i) {
      if (undo_files)
        std::snprintf(name, sizeof name, "run_%07zu.ubk", (i * 7919) % n);
      else
        std::snprintf(name, sizeof name, "%s_%07zu.jpg", i % 2 ? "IMG" : "dsc", i);
      const int fd = ::open((folder / name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
      if (fd < 0) std::abort();
      ::close(fd);
    }
    std::ofstream(folder / ".complete");
  }
  return fs::with_separator(folder.string());
}

ui::FileDialogSettings save_settings() {
  return {QStringLiteral("Creating of undo file"),
          QStringLiteral("Undo files (*.ubk)|*.ubk"),
          QStringLiteral("ubk"),
          {},
          {},
          0};
}

ui::FileDialogSettings open_settings() {
  return {QStringLiteral("Load files list"),
          QStringLiteral("Text files (*.txt)|*.txt|Undo files (*.ubk)|*.ubk"),
          {},
          {},
          {},
          0};
}

struct Showing {
  double shown_s = 0;     ///< from the call to the dialog up and its event loop running
  double settled_s = 0;   ///< from the call to the process idle again
  double cpu_s = 0;       ///< processor time of the process until then
  double growth_mib = 0;  ///< resident memory grown by then
};

// A window of this length in which the process uses less than kIdleCpu of processor time, three
// times over, counts as idle: the dialog has done all it does for its folder.
constexpr int kIdleWindowMs = 50;
constexpr double kIdleCpu = 0.002;

// Shows a dialog of the real desktop in the folder, also the working directory (as at its first
// showing, where the chooser has left the working directory in the folder being renamed), waits
// until the process is idle, and cancels it. The folder is named too: Qt's dialog would else open
// in the folder it was last left at.
Showing show_dialog(ui::QtPlatform& platform, bool save, const std::string& folder) {
  const std::string before = fs::current_folder();
  fs::enter_folder(folder);
  ui::FileDialogSettings settings = save ? save_settings() : open_settings();
  settings.directory = folder;
  malloc_trim(0);
  const double rss0 = status_bytes("VmRSS");
  Showing s;
  const double cpu0 = process_cpu_s();
  const auto start = Clock::now();
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) std::abort();
    s.shown_s = seconds_since(start);
    int idle_windows = 0;
    double settled = 0;
    for (int i = 0; i < 60000 / kIdleWindowMs && idle_windows < 3; ++i) {
      const double at = seconds_since(start);
      const double cpu = process_cpu_s();
      pump(kIdleWindowMs);
      if (process_cpu_s() - cpu < kIdleCpu) {
        if (idle_windows++ == 0) settled = at;
      } else {
        idle_windows = 0;
      }
    }
    s.settled_s = settled;
    s.cpu_s = process_cpu_s() - cpu0;
    s.growth_mib = (status_bytes("VmRSS") - rss0) / kMiB;
    dialog->reject();
  });
  const std::optional<std::string> chosen =
      save ? platform.save_file(nullptr, settings) : platform.open_file(nullptr, settings);
  if (chosen) std::abort();
  fs::enter_folder(before);
  return s;
}

// {save dialog, files in the folder}
void BM_FileDialog(benchmark::State& state) {
  const bool save = state.range(0) != 0;
  const auto files = static_cast<std::size_t>(state.range(1));
  const std::string folder = photo_folder(files);
  ui::QtPlatform platform;
  show_dialog(platform, save, photo_folder(0));  // the first showing of all loads Qt's parts
  std::vector<double> shown, settled, cpu, growth;
  for (auto _ : state) {
    const Showing s = show_dialog(platform, save, folder);
    state.SetIterationTime(s.shown_s);
    shown.push_back(s.shown_s);
    settled.push_back(s.settled_s);
    cpu.push_back(s.cpu_s);
    growth.push_back(s.growth_mib);
  }
  state.counters["shown_ms"] = median(shown) * 1e3;
  state.counters["idle_after_ms"] = median(settled) * 1e3;
  state.counters["cpu_ms"] = median(cpu) * 1e3;
  state.counters["rss_growth_mib"] = median(growth);
}
BENCHMARK(BM_FileDialog)
    ->ArgNames({"save", "files"})
    ->ArgsProduct({{1, 0}, {0, 100000, 1000000}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Sends a key to a widget, as typed: its text too.
void type_key(QWidget* widget, int key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(widget, &release);
}

// Runs the events until `done`, at most a minute; the seconds it took.
double until(const std::function<bool()>& done) {
  const auto start = Clock::now();
  while (!done() && seconds_since(start) < 60) QCoreApplication::processEvents();
  if (!done()) std::abort();
  return seconds_since(start);
}

// Pumps the events until the process has been idle three windows in a row.
void until_idle() {
  for (int idle_windows = 0, i = 0; i < 60000 / kIdleWindowMs && idle_windows < 3; ++i) {
    const double cpu = process_cpu_s();
    pump(kIdleWindowMs);
    idle_windows = process_cpu_s() - cpu < kIdleCpu ? idle_windows + 1 : 0;
  }
}

// The save dialog open in an empty folder; the path of a folder of 1,000,000 undo files typed
// into "File name:" up to its last separator, which is then typed as a key; then letters that
// every name matches, one while the folder is read and one after.
void BM_PathCompletion(benchmark::State& state) {
  const std::string folder = photo_folder(1000000, true);
  ui::QtPlatform platform;
  show_dialog(platform, true, photo_folder(0));
  std::vector<double> popup, letter_reading, idle, letter_read, growth;
  for (auto _ : state) {
    ui::FileDialogSettings settings = save_settings();
    settings.directory = photo_folder(0);
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) std::abort();
      auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      QCompleter* completer = edit->completer();
      until_idle();
      edit->setFocus();
      edit->setText(QString::fromStdString(folder.substr(0, folder.size() - 1)));
      malloc_trim(0);
      const double rss0 = status_bytes("VmRSS");
      auto start = Clock::now();
      type_key(edit, Qt::Key_Slash, QStringLiteral("/"));
      until([&] { return completer->popup()->isVisible(); });
      popup.push_back(seconds_since(start));
      start = Clock::now();
      type_key(edit, Qt::Key_R, QStringLiteral("r"));
      QCoreApplication::processEvents();
      letter_reading.push_back(seconds_since(start));
      start = Clock::now();
      until_idle();
      idle.push_back(seconds_since(start));
      if (!completer->popup()->isVisible()) std::abort();
      start = Clock::now();
      type_key(edit, Qt::Key_U, QStringLiteral("u"));
      QCoreApplication::processEvents();
      letter_read.push_back(seconds_since(start));
      if (!completer->popup()->isVisible()) std::abort();
      growth.push_back((status_bytes("VmRSS") - rss0) / kMiB);
      dialog->reject();
    });
    if (platform.save_file(nullptr, settings)) std::abort();
    state.SetIterationTime(popup.back());
  }
  state.counters["popup_ms"] = median(popup) * 1e3;
  state.counters["letter_reading_ms"] = median(letter_reading) * 1e3;
  state.counters["idle_after_ms"] = median(idle) * 1e3;
  state.counters["letter_read_ms"] = median(letter_read) * 1e3;
  state.counters["rss_growth_mib"] = median(growth);
}
BENCHMARK(BM_PathCompletion)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The windows over the real desktop's save dialog; the open dialog answered from a script (it
// loads the rename list), and any other question ends the program.
struct RealSaveDialog final : ui::Platform {
  ui::QtPlatform real;
  std::deque<QString> open_answers;

  std::optional<std::string> open_file(QWidget*, ui::FileDialogSettings&) override {
    if (open_answers.empty()) std::abort();
    QString a = open_answers.front();
    open_answers.pop_front();
    return a.toStdString();
  }
  std::optional<std::string> save_file(QWidget* parent, ui::FileDialogSettings& settings) override {
    return real.save_file(parent, settings);
  }
  bool ask_warning(QWidget*, const QString&) override { std::abort(); }
  void show_error(QWidget*, const QString&, const QString&) override { std::abort(); }
  void show_warning(QWidget*, const QString&) override { std::abort(); }
  void open_link(const QString&, std::function<void()>) override { std::abort(); }
};

// The time the save dialog of the run stays open, as a person takes to type the name.
constexpr int kNamingMs = 3000;

// A run of n pairs in a fresh folder of n files, the list loaded from an undo file first, the
// working directory in the folder as the chooser leaves it: with the undo file, the real save
// dialog opens there and is answered by typing a path into "File name:" after kNamingMs. The
// peak is the resident high-water mark from just before the load to the end of the run.
// {undo file}
void BM_RunPeak(benchmark::State& state) {
  const bool undo = state.range(0) != 0;
  constexpr std::size_t kPairs = 100000;
  std::vector<double> peak, base;
  for (auto _ : state) {
    bench::BenchFolder folder, temp;
    std::vector<std::string> lines{folder.path()};
    char name[32];
    for (std::size_t i = 0; i < kPairs; ++i) {
      std::snprintf(name, sizeof name, "IMG_a%07zu.jpg", i);
      folder.touch(name);
      lines.emplace_back(name);
      std::snprintf(name, sizeof name, "IMG_b%07zu", i);
      lines.emplace_back(name);
    }
    {
      std::ofstream out(temp.file("list.ubk"), std::ios::binary);
      out << write_rtf(lines);
    }
    lines = {};
    const std::string before = fs::current_folder();
    fs::enter_folder(folder.path());
    const std::string undo_path = temp.file("run.ubk");
    {
      RealSaveDialog platform;
      ui::Windows windows(platform);
      ui::TForm1& form = windows.Form1;
      form.show();
      for (int i = 0; i < 1000 && !(form.windowHandle() && form.windowHandle()->isExposed()); ++i)
        QCoreApplication::processEvents();
      form.CheckBox1->setChecked(undo);
      pump(100);
      reset_peak();
      base.push_back(status_bytes("VmRSS") / kMiB);
      platform.open_answers = {QString::fromStdString(temp.file("list.ubk"))};
      form.N4Click();
      pump(100);
      if (undo) {
        QTimer::singleShot(0, [&] {
          auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
          if (dialog == nullptr) std::abort();
          pump(kNamingMs);
          auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
          if (edit == nullptr) std::abort();
          edit->setText(QString::fromStdString(undo_path));
          dialog->accept();
        });
      }
      form.Button1Click();
      pump(100);
      peak.push_back(status_bytes("VmHWM") / kMiB);
      if (form.workspace().renamed_count != kPairs) std::abort();
      if (undo != std::filesystem::exists(undo_path)) std::abort();
    }
    fs::enter_folder(before);
  }
  state.counters["base_mib"] = median(base);
  state.counters["peak_mib"] = median(peak);
}
BENCHMARK(BM_RunPeak)
    ->ArgName("undo")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
