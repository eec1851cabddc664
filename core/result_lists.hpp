// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace brismont {

/// A result list: source rows kept sorted ascending ignoring letter case, equal rows kept. Rows
/// are collected in run order and sorted once when read, never inserted one by one.
class SortedRows {
 public:
  /// One row with the reason it is in the list (empty where the list needs none).
  struct Entry {
    std::string row;
    std::string reason;
  };

  /// Adds a row.
  void add(std::string row, std::string reason = {});
  /// Removes all rows.
  void clear();
  /// Number of rows.
  std::size_t size() const { return entries_.size(); }
  /// The rows in sorted order, rows equal ignoring case in the order they were added.
  const std::vector<Entry>& entries() const;
  /// Just the rows, in sorted order.
  std::vector<std::string> rows() const;

 private:
  mutable std::vector<Entry> entries_;
  mutable bool sorted_ = true;
};

/// The four result lists of a rename run and the totals shown beside them. The totals are set
/// only when a run ends normally, so after a run cut short they still show the run before.
struct ResultLists {
  SortedRows handled;        ///< every pair the run processed
  SortedRows renamed;        ///< pairs whose file was renamed
  SortedRows not_found;      ///< pairs whose source file was not found
  SortedRows cannot_rename;  ///< pairs whose file was found but not renamed, with the reason

  std::size_t handled_total = 0;
  std::size_t renamed_total = 0;
  std::size_t not_found_total = 0;
  std::size_t cannot_rename_total = 0;

  /// Empties the four lists; the totals stay.
  void clear_lists();
  /// Sets each total to the number of rows of its list.
  void set_totals();
};

}  // namespace brismont
