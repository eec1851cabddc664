// SPDX-License-Identifier: MIT
// Sorting 100,000 names ignoring case, as the chooser and the result lists sort them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "bench/photo_names.hpp"
#include "core/case_fold.hpp"

namespace {

constexpr std::size_t kNames = 100000;

std::vector<std::string> shuffled(std::vector<std::string> names) {
  std::shuffle(names.begin(), names.end(), std::mt19937(42));
  return names;
}

// A photo folder's names: mostly ASCII and Cyrillic, each in one case throughout.
const std::vector<std::string>& photo_names() {
  static const std::vector<std::string> names = shuffled(brismont::bench::photo_rows(kNames / 2));
  return names;
}

// Names that differ only by the case of their letters, in the scripts that every folding of case
// has covered: every comparison folds characters beyond ASCII until the numbers part them.
const std::vector<std::string>& mixed_case_names() {
  static const std::vector<std::string> names = [] {
    const char* const stems[] = {"Отпуск_", "отпуск_", "ÉCOLE_", "école_", "Σοφία_", "ΣΟΦΊΑ_",
                                 "Łódź_",   "ŁÓDŹ_",   "Ёлка_",  "ёЛКА_",  "Øre_",   "øRE_"};
    std::vector<std::string> out;
    out.reserve(kNames);
    for (std::size_t i = 0; i < kNames; ++i)
      out.push_back(stems[i % std::size(stems)] + std::to_string(i % 5000) + ".jpg");
    return shuffled(std::move(out));
  }();
  return names;
}

template <const std::vector<std::string>& (*names)()>
void BM_sort(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::string> v = names();
    state.ResumeTiming();
    std::stable_sort(v.begin(), v.end(), brismont::less_ignoring_case);
    benchmark::DoNotOptimize(v.data());
  }
}
BENCHMARK(BM_sort<photo_names>)->Name("BM_sort_photo_names")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sort<mixed_case_names>)
    ->Name("BM_sort_mixed_case_names")
    ->Unit(benchmark::kMillisecond);

}  // namespace
