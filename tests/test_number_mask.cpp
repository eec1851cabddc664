// SPDX-License-Identifier: MIT
#include "core/number_mask.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error.hpp"
#include "core/rename_list.hpp"
#include "tests/expect_error.hpp"

namespace brismont {
namespace {

// A list of `pairs` pairs with every target already holding a typed name.
RenameList typed_list(std::size_t pairs) {
  // Rows alternate between source and target, so pair k takes rows 2k and 2k+1.
  RenameList list;
  for (std::size_t k = 0; k < pairs; ++k) {
    list.append("file" + std::to_string(k) + ".jpg");
    list.append("typed" + std::to_string(k));
  }
  return list;
}

// Takes a copy of the rows, so a list can be compared with its state before a call.
std::vector<std::string> rows_of(const RenameList& list) { return list.rows().to_strings(); }

// "<prefix><first>" .. "<prefix><last>" without padding.
std::vector<std::string> counted(const std::string& prefix, int first, int last) {
  // Both ends are included: 9 to 108 gives 100 names and passes from one digit to two and then
  // three. A first number above the last gives no names.
  std::vector<std::string> names;
  for (int v = first; v <= last; ++v) names.push_back(prefix + std::to_string(v));
  return names;
}

// An error with a digit run means a start value that is too large; an error without one means that
// the mask has no number at its end.
struct MaskCase {
  const char* name;
  std::string mask;
  std::string prefix;
  std::string digit_run;
  std::string preview;  // "..." for no digit run
  std::string error;    // non-empty: the autofill (and the preview, with a digit run) throws it
  std::vector<std::string> targets;  // the target rows after an autofill of as many pairs
};

// The digit run is only what stands at the very end, so "a1b2" splits into "a1b" and "2". Its
// length is the least width of each number. Only the start value is limited to 2147483647;
// counting goes on past it, as "x2147483648" shows.
TEST(NumberMask, MaskTable) {
  // Makes a run of 21 digits with the value 1, which must be accepted: the range check goes by
  // value and not by length.
  const std::string zeros(20, '0');
  // clang-format off
  const std::vector<MaskCase> cases = {
      {"mask/img", "IMG_007", "IMG_", "007", "IMG_008", "", {"IMG_007", "IMG_008", "IMG_009", "IMG_010"}},
      {"mask/grows-past-width", "a99", "a", "99", "a100", "", {"a99", "a100", "a101", "a102"}},
      {"mask/digits-only", "7", "", "7", "8", "", {"7", "8", "9", "10"}},
      {"mask/leading-zeros", "0009", "", "0009", "0010", "", {"0009", "0010", "0011", "0012"}},
      {"mask/digit-inside-prefix", "a1b2", "a1b", "2", "a1b3", "", {"a1b2", "a1b3", "a1b4", "a1b5"}},
      {"mask/largest-start", "x2147483647", "x", "2147483647", "x2147483648", "",
       {"x2147483647", "x2147483648", "x2147483649", "x2147483650"}},
      {"mask/twenty-zeros", zeros + "1", "", zeros + "1", zeros + "2", "",
       {zeros + "1", zeros + "2", zeros + "3", zeros + "4"}},
      {"mask/prefix-on-every-name", "ab9", "ab", "9", "ab10", "", counted("ab", 9, 108)},
      {"mask/no-digits", "photo", "photo", "", "...", "'' is not a valid integer value", {}},
      {"mask/digit-not-at-end", "5photo", "5photo", "", "...", "'' is not a valid integer value", {}},
      {"mask/empty", "", "", "", "...", "'' is not a valid integer value", {}},
      {"mask/out-of-range", "x2147483648", "x", "2147483648", "", "'2147483648' is not a valid integer value", {}},
      {"mask/eleven-nines", "99999999999", "", "99999999999", "", "'99999999999' is not a valid integer value", {}},
      {"mask/out-of-range-despite-zeros", "n0002147483648", "n", "0002147483648", "",
       "'0002147483648' is not a valid integer value", {}},
  };
  // clang-format on
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(c.name);
    const NumberMask split = NumberMask::split(c.mask);
    EXPECT_EQ(split.prefix, c.prefix);
    EXPECT_EQ(split.digit_run, c.digit_run);

    // Without a digit run the preview does not throw but shows "..." and turns filling off, so
    // only the out-of-range masks come here.
    if (!c.error.empty() && !c.digit_run.empty()) {
      EXPECT_STREQ(test::error_of([&] { preview_mask(c.mask, 3, false); }).what(), c.error.c_str());
    } else {
      // Passes true for the current state, so a false result must come from the preview itself.
      const MaskPreview preview = preview_mask(c.mask, 3, true);
      EXPECT_EQ(preview.next_name, c.preview);
      EXPECT_EQ(preview.fill_enabled, !c.digit_run.empty());
    }

    // Error rows have no targets, so four pairs are used to have rows that could be changed by
    // mistake.
    RenameList list = typed_list(c.error.empty() ? c.targets.size() : 4);
    if (!c.error.empty()) {
      const std::vector<std::string> before = rows_of(list);
      // The message quotes the digit run and not the whole mask: "x2147483648" is reported as
      // '2147483648'.
      EXPECT_STREQ(test::error_of([&] { autofill(list, c.mask); }).what(), c.error.c_str());
      // The start value must be read before the first target is written, or a bad mask would leave
      // the list half filled.
      EXPECT_EQ(rows_of(list), before);
      continue;
    }
    autofill(list, c.mask);
    ASSERT_EQ(list.row_count(), 2 * c.targets.size());
    for (std::size_t k = 0; k < c.targets.size(); ++k) {
      // Only the odd rows may change; the sources must come through as they were.
      EXPECT_EQ(list.source(k), "file" + std::to_string(k) + ".jpg");
      EXPECT_EQ(list.target(k), c.targets[k]) << "pair " << k;
    }
  }
}

// The width is a minimum: "v00" pads 0 to two digits but prints 12345 in full. The last value is
// the largest signed 64-bit number, far above the limit for a start value.
TEST(NumberMask, NumberedNameIsNeverCut) {
  const NumberMask split = NumberMask::split("v00");
  EXPECT_EQ(split.numbered_name(0), "v00");
  EXPECT_EQ(split.numbered_name(12345), "v12345");
  EXPECT_EQ(split.numbered_name(9223372036854775807), "v9223372036854775807");
}

TEST(NumberMask, AutofillWritesOnlyWholePairs) {
  RenameList five;
  for (const char* row : {"r0", "r1", "r2", "r3", "r4"}) five.append(row);
  autofill(five, "n01");
  // Five rows hold two pairs, so rows 1 and 3 are numbered and the last row, a source without a
  // target, is left alone.
  EXPECT_EQ(rows_of(five), (std::vector<std::string>{"r0", "n01", "r2", "n02", "r4"}));

  for (const std::vector<std::string>& rows :
       {std::vector<std::string>{}, std::vector<std::string>{"lone.txt"}}) {
    RenameList list;
    for (const std::string& row : rows) list.append(row);
    autofill(list, "n01");
    EXPECT_EQ(rows_of(list), rows);
    // Without a pair the mask is never read, so an out-of-range mask is no error either.
    EXPECT_NO_THROW(autofill(list, "x2147483648"));
    EXPECT_EQ(rows_of(list), rows);
  }
}

// A mask without a number at its end always turns the button off. With one, any row turns it on,
// and an empty list keeps the state it had. A lone row is enough for the button, although autofill
// writes nothing without a whole pair.
TEST(NumberMask, PreviewButtonState) {
  struct Case {
    const char* name;
    std::string mask;
    std::size_t rows;
    bool enabled_now;
    bool expected;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"empty-list-keeps-disabled", "IMG_001", 0, false, false},
      {"empty-list-keeps-enabled", "IMG_001", 0, true, true},
      {"rows-enable", "IMG_001", 6, false, true},
      {"lone-row-enables", "IMG_001", 1, false, true},
      {"no-digits-disables", "IMG_", 4, true, false},
      {"no-digits-disables-empty-list", "", 0, true, false},
  };
  // clang-format on
  for (const Case& c : cases)
    EXPECT_EQ(preview_mask(c.mask, c.rows, c.enabled_now).fill_enabled, c.expected) << c.name;
}

}  // namespace
}  // namespace brismont
