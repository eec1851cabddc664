// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brismont {

/// The start of an undo file: the RTF header (\ansicpg1251, one \fcharset204 font, and the marks
/// that say its pairs stand in run order: the keyword brismont-run-order of the document
/// information and the ignorable {\*\brismontrunorder}) with the outer group left open, so that
/// paragraphs can be appended to it as they happen.
std::string rtf_document_start();

/// One line of the undo text as one RTF paragraph (ended by \par). Every name round-trips:
/// Windows-1251 characters above 127 as \'xx, other characters as \uN with one fallback,
/// control characters as \'xx, bytes that are not valid UTF-8 as \uN of U+DC80..U+DCFF (U+DC00
/// + byte).
std::string rtf_paragraph(std::string_view line);

/// Appends the paragraph of one line (as rtf_paragraph gives it) to out.
void append_rtf_paragraph(std::string& out, std::string_view line);

/// The end of an undo file: the brace closing the outer group.
std::string rtf_document_end();

/// A whole undo file holding these lines.
std::string write_rtf(const std::vector<std::string>& lines);

}  // namespace brismont
