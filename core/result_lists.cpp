// SPDX-License-Identifier: MIT
#include "core/result_lists.hpp"

#include <algorithm>

#include "core/case_fold.hpp"

namespace brismont {

void SortedRows::add(std::string row, std::string reason) {
  entries_.push_back({std::move(row), std::move(reason)});
  sorted_ = false;
}

void SortedRows::clear() {
  entries_.clear();
  sorted_ = true;
}

const std::vector<SortedRows::Entry>& SortedRows::entries() const {
  if (!sorted_) {
    const auto less = [](const Entry& a, const Entry& b) { return less_ignoring_case(a.row, b.row); };
    // Rows picked in the chooser arrive in its order, which is this one: one pass then suffices.
    if (!std::is_sorted(entries_.begin(), entries_.end(), less))
      std::stable_sort(entries_.begin(), entries_.end(), less);
    sorted_ = true;
  }
  return entries_;
}

std::vector<std::string> SortedRows::rows() const {
  std::vector<std::string> out;
  out.reserve(size());
  for (const Entry& e : entries()) out.push_back(e.row);
  return out;
}

void ResultLists::clear_lists() {
  handled.clear();
  renamed.clear();
  not_found.clear();
  cannot_rename.clear();
}

void ResultLists::set_totals() {
  handled_total = handled.size();
  renamed_total = renamed.size();
  not_found_total = not_found.size();
  cannot_rename_total = cannot_rename.size();
}

}  // namespace brismont
