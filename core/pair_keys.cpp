// SPDX-License-Identifier: MIT
#include "core/pair_keys.hpp"

#include <bit>
#include <limits>

#include "core/case_fold.hpp"

namespace brismont {

namespace {
// The keys' lower bits pick the slot; FNV's lower bits are well mixed by its last multiply.
std::size_t table_size(std::size_t keys) {
  return std::bit_ceil(std::max<std::size_t>(4 * keys, 16));
}
}  // namespace

LastPairByKey::LastPairByKey(std::size_t keys)
    : slots_(table_size(keys)), mask_(slots_.size() - 1) {}

std::size_t LastPairByKey::slot_of(std::uint64_t key) const {
  std::size_t i = key & mask_;
  while (slots_[i].pair != none && slots_[i].key != key) i = (i + 1) & mask_;
  return i;
}

void LastPairByKey::set(std::uint64_t key, std::size_t pair) {
  Slot& s = slots_[slot_of(key)];
  s.key = key;
  s.pair = pair;
}

std::size_t LastPairByKey::find(std::uint64_t key) const { return slots_[slot_of(key)].pair; }

void LastPairByKey::erase_if(std::uint64_t key, std::size_t pair) {
  std::size_t hole = slot_of(key);
  if (slots_[hole].pair == none || slots_[hole].pair != pair) return;
  // Linear probing without tombstones: each later entry of the run of slots whose home is not
  // between the hole and itself moves back into the hole.
  for (std::size_t j = (hole + 1) & mask_; slots_[j].pair != none; j = (j + 1) & mask_) {
    const std::size_t home = slots_[j].key & mask_;
    const bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
    if (stays) continue;
    slots_[hole] = slots_[j];
    hole = j;
  }
  slots_[hole] = Slot{};
}

namespace {
// A source that names an entry of the folder by itself: no separator (a link, "..", a
// subfolder, or separators at the start that the folder drops), not the folder itself.
bool direct(std::string_view source) {
  return !source.empty() && source != "." && source != ".." &&
         source.find('/') == std::string_view::npos;
}
}  // namespace

ListedSources::ListedSources(const RenameList& list) : list_(list) {
  const std::size_t pairs = list.pair_count();
  if (pairs >= std::numeric_limits<std::uint32_t>::max()) return;
  slots_.resize(std::bit_ceil(std::max<std::size_t>(2 * pairs, 16)));
  mask_ = slots_.size() - 1;
  listed_.assign(pairs, false);
  for (std::size_t k = 0; k < pairs; ++k) {
    const std::string_view source = list.source(k);
    const std::uint64_t key = folded_hash(source);
    const auto tag = static_cast<std::uint32_t>(key >> 32);
    std::size_t i = key & mask_;
    bool repeat = false;
    for (; slots_[i].pair_plus_one != 0 && !repeat; i = (i + 1) & mask_)
      repeat = slots_[i].tag == tag;
    // A later pair of the same source (any spelling) is never marked: the first may move it. (Two
    // other names alike in the key's upper half only cost the later one a look at the disk.)
    if (!repeat && direct(source)) slots_[i] = {static_cast<std::uint32_t>(k + 1), tag};
  }
}

void ListedSources::seen(std::string_view name) {
  if (slots_.empty()) return;
  const std::uint64_t key = folded_hash(name);
  const auto tag = static_cast<std::uint32_t>(key >> 32);
  for (std::size_t i = key & mask_; slots_[i].pair_plus_one != 0; i = (i + 1) & mask_) {
    const std::size_t k = slots_[i].pair_plus_one - 1;
    if (slots_[i].tag == tag && list_.source(k) == name) listed_[k] = true;
  }
}

void ListedSources::done(bool complete) {
  slots_ = {};
  if (!complete) listed_ = {};
}

}  // namespace brismont
