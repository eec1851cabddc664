// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/rtf_reader.hpp"
#include "core/rtf_writer.hpp"
#include "core/text_lines.hpp"

namespace brismont {
namespace {

using Lines = std::vector<std::string>;

// One table serves both the list file and the plain undo file, so a row added here has to hold for
// both readers.
struct ListCase {
  const char* name;
  std::string bytes;
  Lines rows;
};

const Lines kFour = {"a.jpg", "b.jpg", "c.jpg", "d.jpg"};
// The UTF-8 byte order mark, dropped only at the very start of the text.
const std::string kBom = "\xEF\xBB\xBF";

// clang-format off
const ListCase kListCases[] = {
    {"crlf", "a.jpg\r\nb.jpg\r\nc.jpg\r\nd.jpg\r\n", kFour},
    {"lf", "a.jpg\nb.jpg\nc.jpg\nd.jpg\n", kFour},
    {"cr", "a.jpg\rb.jpg\rc.jpg\rd.jpg\r", kFour},
    {"no-final-break", "a.jpg\r\nb.jpg\r\nc.jpg\r\nd.jpg", kFour},
    {"blank-middle-line",
     "a.jpg\r\n\r\nb.jpg\r\nc.jpg\r\nd.jpg\r\n",
     {"a.jpg", "", "b.jpg", "c.jpg", "d.jpg"}},
    {"cr-then-crlf", "a\r\r\nb", {"a", "", "b"}},
    {"lf-cr-is-two-breaks", "a\n\rb", {"a", "", "b"}},
    {"only-a-break", "\r\n", {""}},
    {"two-breaks", "\n\n", {"", ""}},
    {"empty-file", "", {}},
    {"nul-ends-text", std::string("a\r\nb\0c\r\nd", 9), {"a", "b"}},
    {"nul-first", std::string("\0a", 2), {}},
    {"nothing-trimmed", " a \t\r\n\\x", {" a \t", "\\x"}},
    {"bom-dropped", kBom + "a\r\nb", {"a", "b"}},
    {"bom-only", kBom, {}},
    {"bom-later-kept", "a\n" + kBom + "b", {"a", kBom + "b"}},
    {"utf8-line-kept", "Привет.txt\r\n写真 😀.jpg", {"Привет.txt", "写真 😀.jpg"}},
    {"cp1251-line-decoded",
     "\xcf\xf0\xe8\xe2\xe5\xf2.txt\r\n\xb9 5 \xab\xa8\xbb",
     {"Привет.txt", "№ 5 «Ё»"}},
    {"each-line-judged-alone", "Привет\r\n\xcf\xf0\xe8\xe2\xe5\xf2", {"Привет", "Привет"}},
    {"undefined-1251-byte", "\x98x", {"\ufffdx"}},
};
// clang-format on

TEST(ListFile, RowsAreTheLinesOfTheFile) {
  // CR LF is one break, but a lone CR or LF is one too: "a\r\r\nb" has a CR and then a CR LF,
  // which makes an empty middle row. Each line that is not valid UTF-8 is decoded as Windows-1251
  // by itself.
  for (const auto& c : kListCases) {
    EXPECT_EQ(read_list_lines(c.bytes), c.rows) << c.name;
  }
}

TEST(ListFile, SplitLinesDecodesNothing) {
  const std::string bytes = kBom + std::string("a\0\xe0\r\n\r\rb\n", 9);
  const auto lines = split_lines(bytes);
  // Stops the test here if the count is wrong, as the lines are indexed below. After the CR LF,
  // two lone CRs give the two empty lines.
  ASSERT_EQ(lines.size(), 4U);
  EXPECT_EQ(lines[0], kBom + std::string("a\0\xe0", 3));
  // The lines point into `bytes`, so that string must outlive them.
  EXPECT_EQ(lines[0].data(), bytes.data()) << "views into the bytes";
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "b");
}

TEST(PlainUndoFile, LoadsExactlyLikeTheRtfOne) {
  const Lines undo = {"/home/user/Фото/", "b.jpg", "a.jpg", "", " spaced name .png", "d.jpg",
                      "Отпуск {1}\\2.jpg"};
  std::string plain;
  for (const auto& line : undo) plain += line + "\r\n";
  EXPECT_EQ(read_undo_text(write_rtf(undo)), undo);
  EXPECT_EQ(read_undo_text(plain), undo);
  // Cuts off the last CR LF; the final name must still count as a line.
  EXPECT_EQ(read_undo_text(plain.substr(0, plain.size() - 2)), undo) << "no final break";
}

TEST(PlainUndoFile, FollowsTheListFileRules) {
  // Written by the old program: Windows-1251 text, CR LF, and whatever followed a NUL.
  const std::string old("C:\\\xd4\xee\xf2\xee\\\r\n\xe0.jpg\r\nb.jpg\r\n\0junk", 29);
  // The length of 29 is given because a plain literal would end at the NUL. Byte 0xE0 becomes the
  // Cyrillic letter in "а.jpg", and "junk" is dropped.
  EXPECT_EQ(read_undo_text(old), (Lines{"C:\\Фото\\", "а.jpg", "b.jpg"}));
  EXPECT_EQ(read_undo_text(kBom + "/x/\n"), Lines{"/x/"});
  for (const auto& c : kListCases) {
    // Bytes with this start would be taken for RTF, where the plain text rules do not hold.
    if (c.bytes.starts_with("{\\rtf")) continue;
    EXPECT_EQ(read_undo_text(c.bytes), c.rows) << c.name;
  }
}

}  // namespace
}  // namespace brismont
