// SPDX-License-Identifier: MIT
// The autofill over a large rename list: the time per pair should not grow with the list.
#include <benchmark/benchmark.h>

#include <string>

#include "core/number_mask.hpp"
#include "core/rename_list.hpp"

namespace {

brismont::RenameList camera_list(std::size_t pairs) {
  brismont::RenameList list;
  list.reserve(2 * pairs, 13 * pairs);
  for (std::size_t k = 0; k < pairs; ++k) {
    list.append("DSC" + std::to_string(100000 + k) + ".JPG");
    list.append("");
  }
  return list;
}

void BM_Autofill(benchmark::State& state, const char* mask) {
  const auto pairs = static_cast<std::size_t>(state.range(0));
  brismont::RenameList list = camera_list(pairs);
  for (auto _ : state) {
    brismont::autofill(list, mask);
    benchmark::DoNotOptimize(list.target(pairs - 1));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * pairs));
}
// Short camera names: mostly the loop itself.
BENCHMARK_CAPTURE(BM_Autofill, ShortNames, "IMG_0000001")
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);
// Names as long as holiday photos get: three times the bytes to write per name.
BENCHMARK_CAPTURE(BM_Autofill, LongNames, "Holiday in the mountains, day 0000001")
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
