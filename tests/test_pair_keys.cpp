// SPDX-License-Identifier: MIT
#include "core/pair_keys.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace brismont {
namespace {

TEST(LastPairByKey, AgreesWithAMapUnderCrowdedSlots) {
  // Keys that share their lower bits crowd the first and the last slots (a run of slots then
  // wraps round the table's end), where taking one out must move the later ones of its run
  // back, never lose them.
  LastPairByKey table(8);
  std::unordered_map<std::uint64_t, std::size_t> expected;
  std::mt19937_64 random(7);
  std::vector<std::uint64_t> keys;
  for (std::uint64_t high = 1; high <= 6; ++high)
    for (const std::uint64_t low : {0ull, 1ull, 0xffffffffull}) keys.push_back(high << 32 | low);
  for (int step = 0; step < 20000; ++step) {
    const std::uint64_t key = keys[random() % keys.size()];
    const std::size_t pair = random() % 2;
    if (random() % 2 == 0 && (expected.size() < 8 || expected.contains(key))) {
      table.set(key, pair);
      expected[key] = pair;
    } else {
      table.erase_if(key, pair);
      if (const auto it = expected.find(key); it != expected.end() && it->second == pair)
        expected.erase(it);
    }
    for (const std::uint64_t k : keys) {
      const auto it = expected.find(k);
      ASSERT_EQ(table.find(k), it == expected.end() ? LastPairByKey::none : it->second)
          << "step " << step << ", key " << std::hex << k;
    }
  }
}

TEST(ListedSources, MarksTheFirstPairOfEachSourceTheReadingShowed) {
  using Rows = std::vector<std::string>;
  struct Case {
    const char* name;
    Rows rows;      // source and target of each pair
    Rows seen;      // the folder's entries as read
    bool complete;  // the reading ended without a failure
    std::vector<bool> listed;
  };
  // clang-format off
  const Case cases[] = {
      {"seen-and-not", {"a", "x", "b", "y"}, {"a", "c"}, true, {true, false}},
      {"only-the-exact-spelling", {"A.jpg", "x", "a.JPG", "y"}, {"a.jpg"}, true, {false, false}},
      {"a-source-named-twice", {"a", "x", "a", "y"}, {"a"}, true, {true, false}},
      {"twice-in-other-spellings", {"Été", "x", "éTÉ", "y", "ÉTÉ", "z"}, {"Été", "éTÉ"}, true,
       {true, false, false}},
      {"through-a-separator", {"./a", "x", "sub/a", "y", "/a", "z", "a", "w"}, {"a"}, true,
       {false, false, false, true}},
      {"the-folder-itself", {".", "x", "..", "y", "", "z"}, {".", ".."}, true,
       {false, false, false}},
      {"a-reading-cut-short", {"a", "x"}, {"a"}, false, {false}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenameList list;
    list.assign(c.rows);
    ListedSources listed(list);
    for (const std::string& name : c.seen) listed.seen(name);
    listed.done(c.complete);
    for (std::size_t k = 0; k < c.listed.size(); ++k) EXPECT_EQ(listed.listed(k), c.listed[k]) << k;
  }
}

TEST(ListedSources, MarksEverySourceSeenInAReadingOfManyEntries) {
  // More names than are matched at a time, seen in another order than the list's.
  RenameList list;
  for (int i = 0; i < 1000; ++i) {
    list.append("f" + std::to_string(i));
    list.append("g" + std::to_string(i));
  }
  ListedSources listed(list);
  for (int i = 999; i >= 0; --i)
    if (i % 3 != 0) listed.seen("f" + std::to_string(i));
  for (int i = 0; i < 50; ++i) listed.seen("other" + std::to_string(i));
  listed.done(true);
  for (std::size_t k = 0; k < 1000; ++k) ASSERT_EQ(listed.listed(k), k % 3 != 0) << k;
}

}  // namespace
}  // namespace brismont
