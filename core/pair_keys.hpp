// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/rename_list.hpp"

namespace brismont {

/// The last pair naming each key (folded_hash of a name), for the few thousand pairs a run has in
/// flight: one flat table
/// probed in place, so that putting a pair in flight and taking it out allocate nothing.
class LastPairByKey {
 public:
  /// Room for at most `keys` keys at a time.
  explicit LastPairByKey(std::size_t keys);
  /// The key is named by `pair` from now on.
  void set(std::uint64_t key, std::size_t pair);
  /// The last pair set for the key, or `none`.
  std::size_t find(std::uint64_t key) const;
  /// Forgets the key when `pair` is still the last pair naming it.
  void erase_if(std::uint64_t key, std::size_t pair);

  static constexpr std::size_t none = static_cast<std::size_t>(-1);

 private:
  struct Slot {
    std::uint64_t key = 0;
    std::size_t pair = none;  // none: the slot is free
  };
  std::size_t slot_of(std::uint64_t key) const;
  std::vector<Slot> slots_;
  std::size_t mask_;
};

/// Which pairs of a list have a source that the folder's reading at the start showed, and that no
/// earlier pair of the list names as its source too (ignoring letter case): such a source is
/// there until the run itself moves it. Only sources that lie directly in the folder are marked.
/// The table that matches the folder's names to the sources lives only during the reading.
class ListedSources {
 public:
  explicit ListedSources(const RenameList& list);
  /// An entry of the folder's reading (no subfolder).
  void seen(std::string_view name);
  /// The reading ended; when it was not `complete`, nothing counts as marked.
  void done(bool complete);
  /// True when the source of pair k was marked (once done() was called).
  bool listed(std::size_t k) const { return k < listed_.size() && listed_[k]; }

 private:
  // A slot holds pair + 1 (0: free) and the key's upper half, which tells most other names
  // apart without a look at the list.
  struct Slot {
    std::uint32_t pair_plus_one = 0;
    std::uint32_t tag = 0;
  };
  // The names seen are matched some at a time, so that the slow reads of a batch (its slots, then
  // the rows of the pairs found there) are asked for together and overlap.
  struct Seen {
    std::uint64_t key;
    std::size_t begin, size;  // in seen_bytes_
  };
  struct Candidate {
    std::size_t seen;  // in seen_
    std::size_t pair;
    std::string_view source;
  };
  static constexpr std::size_t kBatch = 32;
  void match_seen();
  const RenameList& list_;
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  std::vector<bool> listed_;
  std::vector<Seen> seen_;
  std::string seen_bytes_;
  std::vector<Candidate> candidates_;
};

}  // namespace brismont
