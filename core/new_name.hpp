// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace brismont {

/// Writes the new name of a pair into `name` (a buffer reused from pair to pair): empty for an
/// empty target row; else the target row, with the source row's extension appended when the
/// target's entry has none. Extensions are those of the entries' names: with `row_prefix` (see
/// fs::row_prefix), a dot in the glued part starts the extension of a row that has neither a
/// separator nor a dot of its own.
void new_name_into(std::string& name, std::string_view row_prefix, std::string_view source,
                   std::string_view target);

/// The new name of a pair in its folder, as new_name_into gives it.
std::string new_name_of(std::string_view source_row, std::string_view target_row,
                        std::string_view row_prefix = {});

}  // namespace brismont
