// SPDX-License-Identifier: MIT
#include "core/case_fold.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brismont {
namespace {

// Pins down how names are ordered and hashed without regard to letter case, including names whose
// bytes are not valid UTF-8. Two tests look at the parts alone: fold_case, which maps one
// character, and next_character, which takes one character off a string. The other two look at
// compare_ignoring_case as a whole, first against a table of expected orders, then for consistency
// across triples of mixed names. Only the sign of a comparison counts, so sign() brings it to -1,
// 0 or 1 before it is checked. The tests share no state and need no order among themselves.
int sign(int v) { return (v > 0) - (v < 0); }

struct CompareCase {
  const char* name;
  // A std::string with an explicit length keeps the bytes after an embedded NUL. As C strings,
  // "a\0b" and "A\0c" would both end after one letter and compare equal instead of -1.
  std::string a;
  std::string b;
  // It also picks the hash check: 0 demands equal hashes, -1 and 1 demand different ones.
  int expected;  // sign of compare_ignoring_case(a, b)
};

// Folding goes towards lower case, which shows where punctuation lies between the two cases: "_"
// is 5F and "a" is 61, so "_x" comes before "Ax", although "A" itself is 41. A byte that does not
// decode ranks above U+10FFFF and is not folded. So "a\xE2\x82" comes after "A€", even though its
// bytes are the start of those of "a€".
TEST(CaseFold, CompareTable) {
  // clang-format off
  const std::vector<CompareCase> cases = {
      {"ascii/equal-ignoring-case", "Readme.TXT", "readme.txt", 0},
      {"ascii/case-before-bytes", "a", "B", -1},  // raw bytes would put "B" first
      {"ascii/punctuation-below-letters", "_x", "Ax", -1},
      {"ascii/prefix-first", "ab", "ABC", -1},
      {"ascii/empty", "", "a", -1},
      {"ascii/both-empty", "", "", 0},
      {"ascii/embedded-nul", std::string("a\0b", 3), std::string("A\0c", 3), -1},
      {"latin1/accented", "École", "éCOLE", 0},
      {"latin1/o-stroke", "Ø", "ø", 0},
      {"latin1/multiplication-is-not-a-letter", "×", "÷", -1},
      {"latin1/sharp-s-stays", "ß", "ss", 1},
      {"latin-ext-a/polish", "ŁÓDŹ", "łódź", 0},
      {"latin-ext-a/y-diaeresis", "Ÿ", "ÿ", 0},
      {"latin-ext-a/dotted-i-is-not-ascii", "İ", "i", 1},
      {"greek/word", "ΣΟΦΊΑ", "σοφία", 0},
      {"greek/final-sigma", "Σ", "ς", 0},
      {"cyrillic/word", "Привет", "пРИВЕТ", 0},
      {"cyrillic/yo", "Ёж", "ёж", 0},
      {"cyrillic/serbian-dje", "Ђ", "ђ", 0},
      {"cyrillic/ukrainian-ghe", "Ґ", "ґ", 0},
      {"cyrillic/case-before-bytes", "арбуз", "Борщ", -1},  // "Б" is D0 91, "а" D0 B0
      {"latin-ext-b/dz-digraph", "ǄEMAL", "ǆemal", 0},
      {"armenian/word", "ԱՇՈՒՆ", "աշուն", 0},
      {"georgian/mtavruli", "ᲐᲑᲒ", "აბგ", 0},
      {"fullwidth/letters", "ＡＢＣ", "ａｂｃ", 0},
      {"fullwidth/is-not-ascii", "Ａ", "a", 1},
      {"kelvin-sign/is-not-ascii", "\u212A", "k", 1},
      {"mixed/ascii-before-non-ascii", "z", "é", -1},
      {"raw/two-invalid-bytes", "\xC0", "\xC1", -1},
      {"raw/latin1-byte-is-not-folded", "\xC9", "\xE9", -1},
      {"raw/byte-is-not-its-code-point", "\xFF", "ÿ", 1},
      {"raw/after-every-character", "\xE9", "\xF4\x8F\xBF\xBF", 1},
      {"raw/truncated-sequence", "\xD0", "А", 1},
      {"raw/overlong-is-not-ascii", "\xC1\x81", "a", 1},
      {"raw/encoded-surrogate", "\xED\xA0\x80", "\xED\x9F\xBF", 1},
      {"raw/cut-short-before-whole", "a\xE2\x82", "A€", 1},
      {"raw/lone-continuations", "ж\x80", "Ж\x81", -1},
      {"raw/same-bytes-equal", "x\xFF\xFEy", "X\xFF\xFEY", 0},
  };
  // clang-format on
  for (const CompareCase& c : cases) {
    EXPECT_EQ(sign(compare_ignoring_case(c.a, c.b)), c.expected) << c.name;
    // With the sides swapped -1 must become 1 and 0 must stay 0, so a row states its pair only
    // once.
    EXPECT_EQ(sign(compare_ignoring_case(c.b, c.a)), -c.expected) << c.name << " (swapped)";
    // The run and the chain check meet names by this number: it must agree with the order.
    if (c.expected == 0)
      EXPECT_EQ(folded_hash(c.a), folded_hash(c.b)) << c.name << " (hash)";
    else
      EXPECT_NE(folded_hash(c.a), folded_hash(c.b)) << c.name << " (hash)";
  }
}

// Characters that map to themselves matter as much as the pairs. "×" sits among the capitals from
// "À" to "Þ" that move up by 20 hex, yet must stay. From "Ā" the capitals are even (U+0100 to
// U+0101), from "Ĺ" odd (U+0139 to U+013A), and from "Ŋ" even again, so one parity rule for the
// whole block would fail. "İ", "ſ" and the Kelvin sign stay too, which keeps them apart from ASCII
// letters.
TEST(CaseFold, FoldTable) {
  // The surrogate is written as a number because a character literal cannot hold one.
  const std::vector<std::pair<char32_t, char32_t>> folds = {
      {U'A', U'a'},
      {U'z', U'z'},
      {U'1', U'1'},
      {U'À', U'à'},
      {U'Þ', U'þ'},
      {U'×', U'×'},
      {U'ß', U'ß'},
      {U'ÿ', U'ÿ'},
      {U'Ā', U'ā'},
      {U'ā', U'ā'},
      {U'Ĳ', U'ĳ'},
      {U'ĸ', U'ĸ'},
      {U'Ĺ', U'ĺ'},
      {U'Ň', U'ň'},
      {U'ŉ', U'ŉ'},
      {U'Ŋ', U'ŋ'},
      {U'Ÿ', U'ÿ'},
      {U'Ž', U'ž'},
      {U'İ', U'İ'},
      {U'ſ', U'ſ'},
      {U'Ω', U'ω'},
      {U'Ά', U'ά'},
      {U'Έ', U'έ'},
      {U'Ώ', U'ώ'},
      {U'ς', U'σ'},
      {U'Ѐ', U'ѐ'},
      {U'Ё', U'ё'},
      {U'Џ', U'џ'},
      {U'А', U'а'},
      {U'Я', U'я'},
      {U'я', U'я'},
      {U'Ѣ', U'ѣ'},
      {U'Ґ', U'ґ'},
      {U'Ӏ', U'ӏ'},
      {U'Ӂ', U'ӂ'},
      {U'Ә', U'ә'},
      {U'Ԯ', U'ԯ'},
      {U'Ա', U'ա'},
      {U'Ǆ', U'ǆ'},
      {U'ǅ', U'ǆ'},
      {U'Ⴀ', U'ⴀ'},
      {U'Ა', U'ა'},
      {U'Ａ', U'ａ'},
      {U'ẞ', U'ß'},
      {U'𐐀', U'𐐨'},
      {U'\u212A', U'\u212A'},
      {U'ａ', U'ａ'},
      {0xD800, 0xD800},
      {raw_byte_key(0xC0), raw_byte_key(0xC0)},
  };
  // The casts give the stream a plain number, as C++20 does not let a char32_t be written to a
  // narrow stream. A failure at Cyrillic "А" reads "U+410", without padding.
  for (const auto& [c, folded] : folds)
    EXPECT_EQ(static_cast<unsigned>(fold_case(c)), static_cast<unsigned>(folded))
        << "U+" << std::hex << static_cast<unsigned>(c);
}

// A malformed sequence costs one byte, not the whole sequence: "\xD0x" gives the key for D0 and
// leaves "x" to be read next as a character of its own.
TEST(CaseFold, NextCharacterDecodesStrictUtf8) {
  struct Case {
    std::string bytes;
    char32_t expected;
    // How far pos must have moved after the call.
    std::size_t length;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"a", U'a', 1},
      {"é", U'é', 2},
      {"ж", U'ж', 2},
      {"€", U'€', 3},
      {"\xF0\x9F\x98\x80", U'\U0001F600', 4},
      {"\xF4\x8F\xBF\xBF", U'\U0010FFFF', 4},
      {"\x80", raw_byte_key(0x80), 1},              // lone continuation byte
      {"\xC0\x80", raw_byte_key(0xC0), 1},          // overlong NUL
      {"\xE0\x80\xAF", raw_byte_key(0xE0), 1},      // overlong "/"
      {"\xED\xB2\x80", raw_byte_key(0xED), 1},      // surrogate U+DC80
      {"\xF4\x90\x80\x80", raw_byte_key(0xF4), 1},  // above U+10FFFF
      {"\xE2\x82", raw_byte_key(0xE2), 1},          // cut short
      {"\xD0x", raw_byte_key(0xD0), 1},             // second byte not a continuation
      {"\xFF", raw_byte_key(0xFF), 1},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The call both reads and advances pos, so it starts at 0 for each case and is checked only
    // after the call.
    std::size_t pos = 0;
    EXPECT_EQ(static_cast<unsigned>(next_character(c.bytes, pos)),
              static_cast<unsigned>(c.expected))
        << testing::PrintToString(c.bytes);
    EXPECT_EQ(pos, c.length) << testing::PrintToString(c.bytes);
  }
}

// The ASCII shortcut, the decoded path and raw bytes must agree on one order, or std::stable_sort
// over a real folder misbehaves.
TEST(CaseFold, IsStrictWeakOrderOverMixedNames) {
  // The loops below visit 42 names cubed, 74088 triples, so each added name has its price. Close
  // neighbours are what make the set useful: "a\xE2\x82" is a byte prefix of both "a€" and
  // "a\xE2\x82\xAD".
  const std::vector<std::string> names = {
      "",          "a",         "A",         "ab",       "aB",
      "b",         "_",         "z",         "é",        "É",
      "e\xCC\x81", "ж",         "Ж",         "жа",       "Ё",
      "я",         "\xD0",      "\xFF",      "\xC3",     "ÿ",
      "Ÿ",         "a\xFF",     "A\xFF",     "a\xFFz",   "\xF0\x9F\x98\x80",
      "σ",         "ς",         "İ",         "i",        "ı",
      "file10",    "File2",     "file.TXT",  "file.txt", "FILE",
      "\xD0\x90",  "\xD0x",     "a\xE2\x82", "a€",       "a\xE2\x82\xAD",
      "ж\x80",     "ж\x80\x80",

  };
  for (const std::string& a : names) {
    EXPECT_EQ(compare_ignoring_case(a, a), 0) << testing::PrintToString(a);
    for (const std::string& b : names) {
      const int ab = sign(compare_ignoring_case(a, b));
      // ASSERT stops at the first broken pair, where EXPECT could report thousands.
      ASSERT_EQ(ab, -sign(compare_ignoring_case(b, a)))
          << testing::PrintToString(a) << " " << testing::PrintToString(b);
      for (const std::string& c : names) {
        // Testing "not after" covers equality as well: if a equals b and b equals c, the loops
        // also meet the triple reversed, and the two results together force a to equal c.
        if (ab <= 0 && sign(compare_ignoring_case(b, c)) <= 0) {
          ASSERT_LE(sign(compare_ignoring_case(a, c)), 0)
              << testing::PrintToString(a) << " " << testing::PrintToString(b) << " "
              << testing::PrintToString(c);
        }
      }
    }
  }
}

}  // namespace
}  // namespace brismont
