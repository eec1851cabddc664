// SPDX-License-Identifier: MIT
#include "core/rename_list.hpp"

#include "core/error.hpp"

namespace brismont {

// Writes one row by replacing or appending: with three rows, index 1 replaces, 3 appends and 4
// throws.
void RenameList::write_row(std::size_t i, std::string_view row) {
  if (i < rows_.size()) {
    rows_.replace(i, row);
  } else if (i == rows_.size()) {
    rows_.push_back(row);
  } else {
    throw Error("Unable to insert a line");
  }
}

}  // namespace brismont
