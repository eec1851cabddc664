// SPDX-License-Identifier: MIT
#include "core/result_lists.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/error.hpp"

namespace brismont {
namespace {

using Entry = SortedRows::Entry;

std::vector<Entry> all(const SortedRows& list) {
  std::vector<Entry> out;
  for (const Entry& e : list.entries()) out.push_back(e);
  return out;
}

void expect_same(const std::vector<Entry>& got, const std::vector<Entry>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].row, want[i].row);
    EXPECT_EQ(got[i].reason, want[i].reason);
    EXPECT_EQ(got[i].kind, want[i].kind);
    EXPECT_EQ(got[i].error_number, want[i].error_number);
  }
}

TEST(SortedRows, GivesBackEveryRowAndReasonSortedIgnoringCase) {
  // Lengths about the stored lengths' byte boundaries and beyond a block of the store, bytes
  // that are no UTF-8, a NUL; equal rows ignoring case stay in the order they came.
  const std::string long_row(300000, 'z'), at_boundary(127, 'y'), past_boundary(128, 'x');
  SortedRows list;
  list.add("b.jpg");
  list.add(long_row, ReasonKind::system_error, EIO);
  list.add("", ReasonKind::empty_target);
  list.add("B.JPG", "a reason in words");
  list.add(past_boundary);
  list.add(std::string("a\xff\0c", 4), ReasonKind::permission_denied, EACCES);
  list.add(at_boundary);
  list.add("b.jpg", ReasonKind::name_taken);
  expect_same(all(list), {
                             {"", "empty target", ReasonKind::empty_target, 0},
                             {std::string("a\xff\0c", 4), error_text(EACCES),
                              ReasonKind::permission_denied, EACCES},
                             {"b.jpg", "", ReasonKind::none, 0},
                             {"B.JPG", "a reason in words", ReasonKind::none, 0},
                             {"b.jpg", "name taken", ReasonKind::name_taken, 0},
                             {past_boundary, "", ReasonKind::none, 0},
                             {at_boundary, "", ReasonKind::none, 0},
                             {long_row, error_text(EIO), ReasonKind::system_error, EIO},
                         });
  EXPECT_EQ(list.row(7), long_row);
  EXPECT_EQ(list.rows().front(), "");
  list.clear();
  EXPECT_EQ(list.size(), 0u);
  list.add("again");
  EXPECT_EQ(list.rows(), std::vector<std::string>{"again"});
}

TEST(ResultLists, TheListsOfARunShareTheirRowsYetEachKeepsItsOwn) {
  ResultLists results;
  // A row added to one list after another keeps its own reason, or none.
  results.handled.add("a.jpg");
  results.renamed.add("a.jpg");
  results.handled.add("b.jpg");
  results.cannot_rename.add("b.jpg", ReasonKind::name_taken);
  results.not_found.add("b.jpg");
  results.handled.add("c.jpg");
  results.not_found.add("C.jpg");
  expect_same(all(results.handled), {{"a.jpg", "", ReasonKind::none, 0}, {"b.jpg", "", ReasonKind::none, 0}, {"c.jpg", "", ReasonKind::none, 0}});
  expect_same(all(results.renamed), {{"a.jpg", "", ReasonKind::none, 0}});
  expect_same(all(results.cannot_rename), {{"b.jpg", "name taken", ReasonKind::name_taken, 0}});
  expect_same(all(results.not_found), {{"b.jpg", "", ReasonKind::none, 0}, {"C.jpg", "", ReasonKind::none, 0}});

  // A copy keeps its rows when the lists it was copied from are emptied for the next run.
  const ResultLists earlier = results;
  results.clear_lists();
  results.handled.add("d.jpg");
  expect_same(all(results.handled), {{"d.jpg", "", ReasonKind::none, 0}});
  EXPECT_EQ(results.renamed.size(), 0u);
  expect_same(all(earlier.handled), {{"a.jpg", "", ReasonKind::none, 0}, {"b.jpg", "", ReasonKind::none, 0}, {"c.jpg", "", ReasonKind::none, 0}});
  expect_same(all(earlier.cannot_rename), {{"b.jpg", "name taken", ReasonKind::name_taken, 0}});
}

}  // namespace
}  // namespace brismont
