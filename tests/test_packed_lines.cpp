// SPDX-License-Identifier: MIT
#include "core/packed_lines.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace brismont {
namespace {

using Rows = std::vector<std::string>;

// Random changes, each checked against a vector of strings doing the same. Long replacements
// leave enough unused text for the buffer to be compacted many times over; lines taken from the
// list itself are given back to it while its buffer may move.
TEST(PackedLines, KeepsEveryLineThroughAnyMixOfChanges) {
  std::mt19937 random(20261218);
  const auto pick = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  const auto text = [&] {
    return std::string(pick(3) == 0 ? 300 + pick(3000) : pick(24), char('a' + pick(26)));
  };
  PackedLines lines;
  Rows model;
  for (int step = 0; step < 20000; ++step) {
    const std::size_t op = model.empty() ? 0 : pick(8);
    if (op <= 2) {
      const std::string t = text();
      lines.push_back(t);
      model.push_back(t);
    } else if (op <= 4) {
      const std::size_t i = pick(model.size());
      const std::string t = text();
      lines.replace(i, t);
      model[i] = t;
    } else if (op == 5) {
      const std::size_t i = pick(model.size());
      const std::size_t from = pick(model.size());
      lines.replace(i, lines[from]);
      model[i] = std::string(model[from]);
      lines.push_back(lines[from]);
      model.push_back(model[from]);
    } else if (op == 6) {
      const std::size_t i = pick(model.size());
      const std::size_t j = pick(model.size());
      lines.swap_lines(i, j);
      std::swap(model[i], model[j]);
    } else {
      const std::size_t i = pick(model.size());
      lines.erase(i);
      model.erase(model.begin() + static_cast<std::ptrdiff_t>(i));
    }
    ASSERT_EQ(lines.size(), model.size()) << "step " << step;
  }
  EXPECT_EQ(lines, model);
  const PackedLines copy = lines;
  EXPECT_EQ(copy, model);
  PackedLines moved = std::move(lines);
  EXPECT_EQ(moved, model);
  moved.clear();
  EXPECT_TRUE(moved.empty());
  moved.push_back("again");
  EXPECT_EQ(moved, (Rows{"again"}));
}

TEST(PackedLines, ALineBuiltInPlaceEndsAsTheLastLine) {
  PackedLines lines{"first"};
  EXPECT_TRUE(lines.open_line_empty());
  char* room = lines.room(64);  // more room than is kept
  room[0] = 'x';
  room[1] = 'y';
  lines.commit(2);
  EXPECT_FALSE(lines.open_line_empty());
  std::memcpy(lines.room(3000), "z", 1);  // grows the buffer under the open line
  lines.commit(1);
  lines.end_line();
  lines.end_line();  // an empty line
  EXPECT_EQ(lines, (Rows{"first", "xyz", ""}));
  EXPECT_THROW(static_cast<void>(lines.at(3)), std::out_of_range);

  // Empty lines alone take no buffer at all.
  PackedLines empty{"", ""};
  empty.replace(0, "");
  const PackedLines copy = empty;
  EXPECT_EQ(copy, (Rows{"", ""}));
}

}  // namespace
}  // namespace brismont
