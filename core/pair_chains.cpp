// SPDX-License-Identifier: MIT
#include "core/pair_chains.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/case_fold.hpp"
#include "core/fs.hpp"
#include "core/new_name.hpp"

namespace brismont {

std::optional<std::size_t> first_pair_chained_ahead(
    const RenameList& list, std::string_view folder,
    const std::function<bool(const std::string&)>& taken) {
  const std::string_view row_prefix = fs::row_prefix(folder);
  const std::size_t pairs = list.pair_count();
  if (pairs < 2) return std::nullopt;
  // An open-addressed table from the hash of a current name to the latest pair with it; each
  // pair links to the one before it with the same hash. No name is copied.
  std::size_t size = 4;
  while (size < 2 * pairs) size *= 2;
  constexpr std::size_t kNone = SIZE_MAX;
  std::vector<std::size_t> slot(size, kNone);
  std::vector<std::uint64_t> hash(pairs);
  std::vector<std::size_t> earlier(pairs, kNone);
  const auto find = [&](std::uint64_t h) {
    std::size_t i = static_cast<std::size_t>(h) & (size - 1);
    while (slot[i] != kNone && hash[slot[i]] != h) i = (i + 1) & (size - 1);
    return i;
  };
  for (std::size_t k = 0; k < pairs; ++k) {
    hash[k] = folded_hash(list.source(k));
    const std::size_t i = find(hash[k]);
    earlier[k] = slot[i];
    slot[i] = k;
  }
  std::string name;
  for (std::size_t k = 0; k < pairs; ++k) {
    new_name_into(name, row_prefix, list.source(k), list.target(k));
    if (name.empty()) continue;
    for (std::size_t j = slot[find(folded_hash(name))]; j != kNone && j > k; j = earlier[j]) {
      if (compare_ignoring_case(list.source(j), name) != 0) continue;
      if (!taken || taken(name)) return k;
      break;
    }
  }
  return std::nullopt;
}

}  // namespace brismont
