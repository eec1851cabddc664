// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace brismont {

class RenameList;

/// A number mask split into the text copied into every name and the counting digits at its end.
struct NumberMask {
  std::string prefix;     ///< the mask without its digit run
  std::string digit_run;  ///< the longest run of '0'..'9' at the end of the mask, possibly empty

  /// Splits a mask; a digit followed somewhere by a non-digit belongs to the prefix.
  static NumberMask split(std::string_view mask);

  /// The digit run read as a decimal number, 0..2147483647 whatever its leading zeros.
  /// Throws brismont::Error "'<digit run>' is not a valid integer value" when out of range or
  /// empty.
  std::int32_t start_number() const;

  /// The prefix followed by v in decimal, zero-padded to the width of the digit run (never cut).
  std::string numbered_name(std::int64_t v) const;
};

/// What the next-name preview shows and whether "fill in the list" may be enabled.
struct MaskPreview {
  std::string next_name;  ///< "..." while the digit run is empty
  bool fill_enabled;      ///< the new enabled state of the fill button
};

/// The preview after a change of the mask. `fill_enabled_now` is the button's present state: it
/// is kept when the rename list has no rows. Throws brismont::Error when the start number is out of
/// range (the caller then leaves the preview and the button as they were).
MaskPreview preview_mask(std::string_view mask, std::size_t row_count, bool fill_enabled_now);

/// Writes the numbered names into every target row: the first gets the mask, pair k start + k.
/// A lone last source row is left alone; with no pairs the mask is not read at all. Throws before
/// any row is written when the mask has no digit run or its start number is out of range.
void autofill(RenameList& list, std::string_view mask);

}  // namespace brismont
