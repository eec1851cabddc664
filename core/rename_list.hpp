// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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

/// The working state the main window shows: the rename list, its folder and the two counts.
struct Workspace {
  RenameList list;
  std::string folder;          ///< the folder of the listed files; a row's full path is folder + row
  bool folder_chosen = false;  ///< false until a fill or an undo-file load set the folder
  std::size_t file_count = 0;     ///< pairs the last fill or undo-file load produced
  std::size_t renamed_count = 0;  ///< files renamed by the current or the last run
};

/// One entry of the chooser's check list.
struct ChooserEntry {
  std::string name;  ///< file name without a folder
  bool checked = false;
};

/// Replaces the rename list, the folder and both counts with the checked chooser entries: each
/// checked name gives a source row and an empty target row (or the same name again with
/// `duplicate_names`). The folder is the folder part of the selected file's full path.
void fill_from_chosen(Workspace& workspace, const std::vector<ChooserEntry>& entries,
                      const std::string& selected_path, bool duplicate_names);

}  // namespace brismont
