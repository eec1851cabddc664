// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

#include "core/packed_lines.hpp"

namespace brismont {

/// The lines of an undo file's bytes, as a rich-edit control reads them: RTF when the bytes start
/// as RTF (missing closing braces accepted), else plain text. Lines come back as UTF-8 (U+DC80..
/// U+DCFF back as the raw byte). The empty line left by a final paragraph mark is not counted.
PackedLines read_undo_text(std::string_view bytes);

/// The lines of an undo file and the order its pairs stand in.
struct UndoText {
  PackedLines lines;
  /// True for a file that a run of this program wrote as it went (the keyword brismont-run-order
  /// in its document information, which word processors keep, or {\*\brismontrunorder} in its
  /// header): its pairs stand in the order the renames happened, so the latest must be turned
  /// back first. False for any other file, whose pairs are taken in file order.
  bool run_order = false;
  /// True when a second undo file starts inside the first or after it: undo files joined end to
  /// end, whose lines cannot be told apart. Another file starts with an RTF document, or with a
  /// folder line (an absolute folder ending with its separator, which no row is) after a
  /// plain-text file's first line or after an RTF document's outer group. The lines are those of the first document,
  /// with the second's after them where the first's outer group was never closed.
  bool second_document = false;
};

/// As read_undo_text, with the order of the pairs.
UndoText read_undo_file(std::string_view bytes);

/// The plain text of an RTF document, one line per paragraph, as read_undo_text gives it. Only
/// the RTF reader's fuzz target calls it: the programs read undo files through read_undo_file.
PackedLines read_rtf(std::string_view bytes);

}  // namespace brismont
