// SPDX-License-Identifier: MIT
#include "core/pair_keys.hpp"

#include <algorithm>
#include <bit>
#include <limits>

#include "core/case_fold.hpp"

namespace brismont {

namespace {
// The keys' lower bits pick the slot; FNV's lower bits are well mixed by its last multiply. At
// most half full: a smaller table stays in the processor's cache beside the renames' own work.
std::size_t table_size(std::size_t keys) {
  return std::bit_ceil(std::max<std::size_t>(2 * keys, 16));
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
  seen_.reserve(kBatch);
  candidates_.reserve(kBatch);
  std::uint64_t keys[kBatch];
  for (std::size_t first = 0; first < pairs; first += kBatch) {
    const std::size_t count = std::min(kBatch, pairs - first);
    // The slots of a batch are asked for before any is written, so that their reads overlap.
    for (std::size_t j = 0; j < count; ++j) {
      keys[j] = folded_hash(list.source(first + j));
      __builtin_prefetch(&slots_[keys[j] & mask_], 1);
    }
    for (std::size_t j = 0; j < count; ++j) {
      const std::size_t k = first + j;
      const std::uint64_t key = keys[j];
      const auto tag = static_cast<std::uint32_t>(key >> 32);
      std::size_t i = key & mask_;
      bool repeat = false;
      for (; slots_[i].pair_plus_one != 0 && !repeat; i = (i + 1) & mask_)
        repeat = slots_[i].tag == tag;
      // A later pair of the same source (any spelling) is never marked: the first may move it.
      // (Two other names alike in the key's upper half only cost the later one a look at the
      // disk.)
      if (!repeat && direct(list.source(k))) slots_[i] = {static_cast<std::uint32_t>(k + 1), tag};
    }
  }
}

void ListedSources::seen(std::string_view name) {
  if (slots_.empty()) return;
  const std::uint64_t key = folded_hash(name);
  __builtin_prefetch(&slots_[key & mask_]);
  seen_.push_back({key, seen_bytes_.size(), name.size()});
  seen_bytes_.append(name);
  if (seen_.size() == kBatch) match_seen();
}

void ListedSources::match_seen() {
  candidates_.clear();
  for (std::size_t s = 0; s < seen_.size(); ++s) {
    const std::uint64_t key = seen_[s].key;
    const auto tag = static_cast<std::uint32_t>(key >> 32);
    for (std::size_t i = key & mask_; slots_[i].pair_plus_one != 0; i = (i + 1) & mask_)
      if (slots_[i].tag == tag) candidates_.push_back({s, slots_[i].pair_plus_one - 1u, {}});
  }
  for (Candidate& c : candidates_) {
    c.source = list_.source(c.pair);
    __builtin_prefetch(c.source.data());
  }
  for (const Candidate& c : candidates_) {
    const Seen& s = seen_[c.seen];
    if (c.source == std::string_view(seen_bytes_).substr(s.begin, s.size)) listed_[c.pair] = true;
  }
  seen_.clear();
  seen_bytes_.clear();
}

void ListedSources::done(bool complete) {
  if (!slots_.empty()) match_seen();
  slots_ = {};
  seen_ = {};
  seen_bytes_ = {};
  candidates_ = {};
  if (!complete) listed_ = {};
}

}  // namespace brismont
