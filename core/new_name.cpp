// SPDX-License-Identifier: MIT
#include "core/new_name.hpp"

#include "core/fs.hpp"

namespace brismont {

namespace {

// The extension of the entry of `row`, appended to `out`.
void append_extension(std::string& out, std::string_view row_prefix, std::string_view row) {
  const std::string_view own = fs::extension(row);
  if (!own.empty() || row_prefix.empty() || row.find('/') != std::string_view::npos) {
    out.append(own);
  } else if (const std::string_view in_prefix = fs::extension(row_prefix); !in_prefix.empty()) {
    // The entry's name is the prefix followed by the row, so its extension runs from the prefix's
    // dot through the whole row: prefix "a.b" and row "c" give ".bc".
    out.append(in_prefix).append(row);
  }
}

}  // namespace

void new_name_into(std::string& name, std::string_view row_prefix, std::string_view source,
                   std::string_view target) {
  // Neither source nor target may point into name, which is overwritten before they are last read.
  name.clear();
  if (target.empty()) return;
  // The buffer briefly holds the target's extension, only to learn whether there is one; the
  // assign below overwrites it.
  append_extension(name, row_prefix, target);
  const bool has_extension = !name.empty();
  name.assign(target);
  if (!has_extension) append_extension(name, row_prefix, source);
}

std::string new_name_of(std::string_view source_row, std::string_view target_row,
                        std::string_view row_prefix) {
  std::string name;
  new_name_into(name, row_prefix, source_row, target_row);
  return name;
}

}  // namespace brismont
