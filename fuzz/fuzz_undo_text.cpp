// SPDX-License-Identifier: MIT
// Any bytes read as an undo file give lines, and whatever lines come back, the writer's file of
// them reads back as exactly those lines, marked as standing in run order and never taken for
// files joined end to end.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/rtf_reader.hpp"
#include "core/rtf_writer.hpp"

namespace {

void expect_round_trip(const std::vector<std::string>& lines) {
  const brismont::UndoText text = brismont::read_undo_file(brismont::write_rtf(lines));
  if (text.lines != lines || !text.run_order || text.second_document) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  expect_round_trip(brismont::read_undo_text(bytes).to_strings());
  // Most mutations lose the "{\rtf" start; the RTF reader sees them all the same.
  expect_round_trip(brismont::read_rtf(bytes).to_strings());

  // The raw bytes as names, cut at 0xFE: CR, LF, NUL, braces and invalid UTF-8 included.
  std::vector<std::string> names(1);
  for (const char c : bytes) {
    if (static_cast<unsigned char>(c) == 0xFE) {
      names.emplace_back();
    } else {
      names.back().push_back(c);
    }
  }
  expect_round_trip(names);
  return 0;
}
