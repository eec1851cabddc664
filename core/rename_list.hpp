// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/packed_lines.hpp"

namespace brismont {

/// The rows of the rename list, in the order they were put in. Row 2k is the source row and
/// row 2k+1 the target row of pair k; an odd last row belongs to no pair.
class RenameList {
 public:
  /// Number of rows.
  std::size_t row_count() const { return rows_.size(); }
  /// Row i, 0 <= i < row_count(); valid until the rows next change.
  std::string_view row(std::size_t i) const { return rows_.at(i); }
  /// All rows.
  const PackedLines& rows() const { return rows_; }
  /// Adds one row at the end.
  void append(std::string_view row) { rows_.push_back(row); }
  /// Gives row i a new text, keeping its place.
  void replace(std::size_t i, std::string_view row) { rows_.replace(i, row); }
  /// Writes row i as the in-place editor does: an index equal to the row count adds the text as a
  /// new last row. Throws brismont::Error "Unable to insert a line" for a larger index.
  void write_row(std::size_t i, std::string_view row);
  /// Removes all rows.
  void clear() { rows_.clear(); }
  /// Replaces all rows.
  void assign(PackedLines rows) { rows_ = std::move(rows); }
  /// Room for this many rows of this many bytes in all without reallocation.
  void reserve(std::size_t rows, std::size_t bytes) { rows_.reserve(rows, bytes); }

  /// Number of whole pairs: the row count divided by two, rounded down.
  std::size_t pair_count() const { return rows_.size() / 2; }
  /// Source row of pair k.
  std::string_view source(std::size_t k) const { return rows_.at(2 * k); }
  /// Target row of pair k; empty means the pair has no new name.
  std::string_view target(std::size_t k) const { return rows_.at(2 * k + 1); }
  /// Gives pair k a new target row.
  void set_target(std::size_t k, std::string_view row) { rows_.replace(2 * k + 1, row); }

 private:
  PackedLines rows_;
};

}  // namespace brismont
