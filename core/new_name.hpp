// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace brismont {

/// A row's path is the folder line followed directly by the row. A folder line without its final
/// separator ("/photos/v1.2") glues its last part ("v1.2") to the front of every row's name;
/// this is that part, empty for a folder line that ends with its separator.
std::string_view glued_part(std::string_view folder);

/// The folder that holds the rows' entries: the folder line itself, or for one without its final
/// separator the folder above the glued part ("./" when there is none).
std::string folder_of_rows(std::string_view folder);

/// Writes the new name of a pair into `name` (a buffer reused from pair to pair): empty for an
/// empty target row; else the target row, with the source row's extension appended when the
/// target's entry has none. Extensions are those of the entries' names: with `glued`, a dot in
/// the glued part starts the extension of a row that has neither a separator nor a dot of its
/// own.
void new_name_into(std::string& name, std::string_view glued, std::string_view source,
                   std::string_view target);

/// The new name of a pair in its folder, as new_name_into gives it.
std::string new_name_of(std::string_view source_row, std::string_view target_row,
                        std::string_view glued = {});

}  // namespace brismont
