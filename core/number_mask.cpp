// SPDX-License-Identifier: MIT
#include "core/number_mask.hpp"

#include <charconv>
#include <limits>

#include "core/error.hpp"
#include "core/rename_list.hpp"

namespace brismont {

namespace {

// Turns a mask into numbered names: the digits at its end are split off and read as the start
// number, and their count sets the least width of the numbers written. The preview and the filling
// share these steps, so both format alike, and a start number out of range throws before a row
// changes.
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Writes the prefix and v, zero-padded to `width`, into `out` (cleared first).
void write_numbered(std::string& out, std::string_view prefix, std::size_t width, std::int64_t v) {
  // A 64-bit number takes at most 20 characters with its sign, so the conversion cannot fail and
  // its error code is not looked at.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
  const auto length = static_cast<std::size_t>(end - digits);
  out.clear();
  out.reserve(prefix.size() + (length < width ? width : length));
  out.append(prefix);
  // With width 3, 7 becomes 007 while 1000 is kept whole.
  if (length < width) out.append(width - length, '0');
  out.append(digits, length);
}

}  // namespace

NumberMask NumberMask::split(std::string_view mask) {
  std::size_t start = mask.size();
  while (start > 0 && is_digit(mask[start - 1])) --start;
  return NumberMask{std::string(mask.substr(0, start)), std::string(mask.substr(start))};
}

std::int32_t NumberMask::start_number() const {
  std::int64_t value = 0;
  for (const char c : digit_run) {
    value = value * 10 + (c - '0');
    // Tested after each digit, so however long the run is, value is stopped long before it could
    // overflow 64 bits.
    if (value > std::numeric_limits<std::int32_t>::max())
      throw Error("'" + digit_run + "' is not a valid integer value");
  }
  // An empty run is no number either; the conversion answers it with the same text.
  if (digit_run.empty()) throw Error("'' is not a valid integer value");
  return static_cast<std::int32_t>(value);
}

std::string NumberMask::numbered_name(std::int64_t v) const {
  std::string name;
  write_numbered(name, prefix, digit_run.size(), v);
  return name;
}

MaskPreview preview_mask(std::string_view mask, std::size_t row_count, bool fill_enabled_now) {
  const NumberMask split = NumberMask::split(mask);
  if (split.digit_run.empty()) return {"...", false};
  const std::int64_t start = split.start_number();
  // The first pair gets the mask itself, so start + 1 gives the second name: img07 shows img08.
  return {split.numbered_name(start + 1), row_count > 0 ? true : fill_enabled_now};
}

void autofill(RenameList& list, std::string_view mask) {
  const std::size_t pairs = list.pair_count();
  if (pairs == 0) return;
  const NumberMask split = NumberMask::split(mask);
  const std::int64_t start = split.start_number();
  const std::size_t width = split.digit_run.size();
  std::string name;
  for (std::size_t k = 0; k < pairs; ++k) {
    write_numbered(name, split.prefix, width, start + static_cast<std::int64_t>(k));
    list.set_target(k, name);
  }
}

}  // namespace brismont
