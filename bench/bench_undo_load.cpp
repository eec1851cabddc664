// SPDX-License-Identifier: MIT
// Loading a 100,000-pair undo file, beside the floor of only splitting its bytes into lines.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "core/rtf_reader.hpp"
#include "core/rtf_writer.hpp"
#include "core/text_lines.hpp"

namespace {

constexpr int kPairs = 100000;

// Names as a photo folder holds them: camera names, Russian and Latin words, some spaces.
std::vector<std::string> undo_lines() {
  const char* const stems[] = {
      "IMG_",  "Отпуск в Крыму ", "holiday photo ", "DSC",
      "Дача ", "scan-",           "Новый год ",     "Screenshot from 2023-05-"};
  const char* const extensions[] = {".jpg", ".JPG", ".png", ".mp4", ".heic"};
  std::vector<std::string> lines;
  lines.reserve(1 + 2 * kPairs);
  lines.emplace_back("/home/user/Фото/2023/");
  for (int i = 0; i < kPairs; ++i) {
    const std::string number = std::to_string(100000 + i).substr(1);
    lines.push_back("Крым 2023 " + number + extensions[i % 5]);
    lines.push_back(stems[i % 8] + number + extensions[(i / 8) % 5]);
  }
  return lines;
}

const std::string& undo_file() {
  static const std::string bytes = brismont::write_rtf(undo_lines());
  return bytes;
}

// One pass of a reader over the undo file's bytes.
template <auto read>
void BM_read(benchmark::State& state) {
  const std::string& bytes = undo_file();
  for (auto _ : state) {
    auto lines = read(bytes);
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_read<brismont::read_undo_text>)
    ->Name("BM_read_undo_text")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read<brismont::split_lines>)
    ->Name("BM_split_lines_floor")
    ->Unit(benchmark::kMillisecond);

// The machines here slow down and speed up by up to 2x over seconds; timing the reader and the
// floor alternately in one loop gives a ratio that such drift does not skew.
void BM_read_vs_floor(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const std::string& bytes = undo_file();
  double best_read = 1e9;
  double best_floor = 1e9;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    {
      auto lines = brismont::read_undo_text(bytes);
      benchmark::DoNotOptimize(lines);
    }
    const auto t1 = Clock::now();
    {
      auto lines = brismont::split_lines(bytes);
      benchmark::DoNotOptimize(lines);
    }
    const auto t2 = Clock::now();
    best_read = std::min(best_read, std::chrono::duration<double, std::milli>(t1 - t0).count());
    best_floor = std::min(best_floor, std::chrono::duration<double, std::milli>(t2 - t1).count());
  }
  state.counters["read_ms"] = best_read;
  state.counters["floor_ms"] = best_floor;
  state.counters["ratio"] = best_read / best_floor;
}
BENCHMARK(BM_read_vs_floor)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_write_undo_file(benchmark::State& state) {
  const auto lines = undo_lines();
  for (auto _ : state) {
    auto bytes = brismont::write_rtf(lines);
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_write_undo_file)->Unit(benchmark::kMillisecond);

}  // namespace
