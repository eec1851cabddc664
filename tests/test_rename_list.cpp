// SPDX-License-Identifier: MIT
#include "core/chooser_fill.hpp"
#include "core/rename_list.hpp"

#include "core/error.hpp"
#include "tests/expect_error.hpp"

#include <gtest/gtest.h>

namespace brismont {
namespace {

using Rows = std::vector<std::string>;

// Pair i is rows 2i and 2i+1, so pair 1 reads rows 2 and 3, and set_target(0) writes row 1. Five
// rows give two pairs; "e" stays in the list without counting as one.
TEST(RenameList, PairsByPositionWithTheOddLastRowInNoPair) {
  RenameList list;
  list.assign({"a", "b", "c", "d", "e"});
  EXPECT_EQ(list.pair_count(), 2u);
  EXPECT_EQ(list.source(1), "c");
  EXPECT_EQ(list.target(1), "d");
  list.set_target(0, "B");
  EXPECT_EQ(list.rows(), (Rows{"a", "B", "c", "d", "e"}));
}

TEST(RenameList, WriteRowReplacesAddsAtTheEndAndRefusesBeyond) {
  RenameList list;
  list.assign({"a", "b", "c"});
  list.write_row(1, "");
  // Index 3 equals the row count here, so the row is appended. With four rows, index 5 lies past
  // the append position and throws, leaving the count as it was.
  list.write_row(3, "d");
  EXPECT_EQ(list.rows(), (Rows{"a", "", "c", "d"}));
  EXPECT_STREQ(test::error_of([&] { list.write_row(5, "x"); }).what(), "Unable to insert a line");
  EXPECT_EQ(list.row_count(), 4u);
}

TEST(Fill, TakesTheCheckedEntriesInOrder) {
  const std::vector<ChooserEntry> entries = {{"a.jpg", true}, {"b.jpg", false}, {"c.jpg", true}};
  // clang-format off
  struct Case { const char* name; bool duplicate; Rows rows; };
  // Each checked entry yields a source row and a target row, the target being empty or a copy of
  // the source; unchecked b.jpg yields neither.
  const Case cases[] = {
      {"empty-targets", false, {"a.jpg", "", "c.jpg", ""}},
      {"duplicate-names", true, {"a.jpg", "a.jpg", "c.jpg", "c.jpg"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Workspace ws;
    // Stale rows and a stale count show that a fill replaces the list and resets renamed_count.
    ws.list.assign({"old", "rows", "typed"});
    ws.renamed_count = 5;
    fill_from_chosen(ws, entries, "/photos/a.jpg", c.duplicate);
    EXPECT_EQ(ws.list.rows(), c.rows);
    EXPECT_EQ(ws.folder, "/photos/");
    EXPECT_TRUE(ws.folder_chosen);
    // Counts checked entries, not the four rows they produce.
    EXPECT_EQ(ws.file_count, 2u);
    EXPECT_EQ(ws.renamed_count, 0u);
  }
}

TEST(Fill, EdgeCases) {
  Workspace ws;
  fill_from_chosen(ws, {{"a", false}}, "/a", false);  // a root keeps its single separator
  // The folder is set even when nothing is checked.
  EXPECT_EQ(ws.folder, "/");
  EXPECT_EQ(ws.list.row_count(), 0u);
  EXPECT_EQ(ws.file_count, 0u);
  fill_from_chosen(ws, {{"x", true}, {"x", true}}, "/d/x", false);  // listed twice, handed twice
  EXPECT_EQ(ws.list.rows(), (Rows{"x", "", "x", ""}));
}

}  // namespace
}  // namespace brismont
