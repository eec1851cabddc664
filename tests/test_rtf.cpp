// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/code_pages.hpp"
#include "core/rtf_reader.hpp"
#include "core/rtf_writer.hpp"
#include "core/utf8.hpp"

namespace brismont {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Binary mode keeps CR LF and bytes above 0x7F as they are on disk. A file that cannot be opened
// gives an empty string, not an error, so callers check that it exists first.
std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An .expected.txt holds one line per LF.
Lines expected_lines(const std::string& text) {
  // Splits at LF only, so a CR before it would stay in the line. "a\nb" and "a\nb\n" both give
  // {"a", "b"}, "a\n\n" gives {"a", ""}, and an empty text gives no lines.
  Lines lines;
  std::size_t start = 0;
  for (std::size_t lf; (lf = text.find('\n', start)) != std::string::npos; start = lf + 1) {
    lines.push_back(text.substr(start, lf - start));
  }
  // Only text left after the last LF makes a further line. Without this check a file that ends in
  // LF would expect an extra empty line at its end.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// ---- Documents of other writers -----------------------------------------------------------

// NAME.rtf of `folder` reads as the lines of NAME.expected.txt.
void expect_document_lines(const fs::path& folder, const std::string& name) {
  const fs::path rtf = folder / (name + ".rtf");
  const fs::path expected = folder / (name + ".expected.txt");
  // Both files must be there before they are compared: a missing one reads as an empty string, an
  // empty string gives no lines on either side, and a lost pair of documents would then pass
  // unnoticed. ASSERT returns from this helper only, which does for the tests here since the call
  // is their last statement.
  ASSERT_TRUE(fs::exists(rtf)) << rtf;
  ASSERT_TRUE(fs::exists(expected)) << expected;
  EXPECT_EQ(read_undo_text(read_bytes(rtf)), expected_lines(read_bytes(expected)));
}

// GoogleTest takes only letters, digits and underscores in the name of a parameterized test, so
// "01-libreoffice-text" becomes "01_libreoffice_text". The names must also stay distinct after the
// change, or the suite is refused; the leading numbers see to that.
std::string test_name_of(const testing::TestParamInfo<const char*>& info) {
  std::string name = info.param;
  for (char& c : name) {
    if (c == '-') c = '_';
  }
  return name;
}

// The project's own documents (tools/make-writer-documents.sh): known text written by the
// word processors and converters Debian has.
class WriterDocument : public testing::TestWithParam<const char*> {};

// Runs once for each value listed below. BRISMONT_TEST_DATA comes from the build as a string
// literal, and GetParam() is a document's name without its extension.
TEST_P(WriterDocument, ReadsTheTextTheWriterWasGiven) {
  expect_document_lines(fs::path(BRISMONT_TEST_DATA) / "writers", GetParam());
}

// A document added to the folder is not picked up by itself: its name has to be listed here, with
// both NAME.rtf and NAME.expected.txt present.
INSTANTIATE_TEST_SUITE_P(
    Rtf, WriterDocument,
    testing::Values("01-libreoffice-text", "02-libreoffice-html", "03-abiword-text",
                    "04-pandoc-markdown", "05-latex2rtf-cp1251", "06-libreoffice-cut-final-brace",
                    "07-abiword-extra-brace", "08-not-rtf"),
    test_name_of);

// Documents from the test corpora of other RTF readers, where a developer's checkout has them
// beside it (they are not ours to ship).
class SharedDocument : public testing::TestWithParam<const char*> {};

// Only a missing folder skips the test. Where the folder exists, a listed document that is absent
// from it fails in expect_document_lines, so an incomplete checkout shows up.
TEST_P(SharedDocument, ReadsTheLinesOfARichEditControl) {
  const fs::path folder = fs::path(BRISMONT_SHARED_TESTDATA) / "rtf";
  if (!fs::is_directory(folder)) {
    GTEST_SKIP() << "folder of shared RTF documents is absent: " << folder;
  }
  expect_document_lines(folder, GetParam());
}

// The instance may share the prefix Rtf with the suite above because the fixture's name is part of
// the full test name too.
INSTANTIATE_TEST_SUITE_P(
    Rtf, SharedDocument,
    testing::Values("01-msftedit-wordpad-simple3", "02-riched20-colors-info",
                    "03-riched20-surrogate-pair", "04-msftedit-cp1250",
                    "05-wordpad-czech-fcharset238", "06-msftedit-special-chars",
                    "07-fcharset204-cyrillic", "08-word2002-cp1251-braces",
                    "09-word2003-empty-paragraphs", "10-richedit30-ukrainian-court",
                    "11-pandoc-unicode-uc", "12-libreoffice-extra-brace",
                    "13-libreoffice-bin-skipping", "14-missing-final-brace", "15-not-rtf-plain"),
    test_name_of);

// ---- Writer: every name comes back byte for byte ----------------------------------------

struct RoundTrip {
  // Used only to label a failure, since the lines themselves may hold control characters or broken
  // UTF-8.
  const char* name;
  // Both the input and the expected result. The lines need not be valid UTF-8: "\xed\xb2\x80", for
  // one, spells the surrogate U+DC80, the same unit the writer uses for the lone byte 0x80, and
  // still has to come back as its three bytes. Strings with a NUL inside need an explicit length,
  // as a literal alone would end there.
  Lines lines;
};

// clang-format off
const RoundTrip kRoundTrips[] = {
    {"no-lines", {}},
    {"folder-only", {"/home/user/Фото/"}},
    {"cyrillic", {"Отпуск 2023 №5 ёЁ ЎўЄєЇїІіҐґ «»–—€.jpg"}},
    {"latin-accents", {"café crème Ångström Łódź Ærø Straße.png"}},
    {"cjk", {"写真 東京 사진 ひらがな.jpg"}},
    {"emoji-astral", {"party 🎉😀 𝄞 𠀋.txt", "🎉"}},
    {"rtf-specials", {"a\\b{c}d \\par {\\rtf1} \\'e0 \\u1046? \\", "}", "{"}},
    {"line-breaks-inside-names", {"a\tb", "c\rd", "e\nf", "g\r\nh", "\r", "\n"}},
    {"control-chars", {std::string("\x01\x02\x1b\x7f nul:\0:", 11), std::string(1, '\0')}},
    {"invalid-utf8",
     {"\x80\xff", "bad \xc3( seq", "overlong \xc0\xaf", "surrogate \xed\xa0\x80", "cut \xe2\x82",
      "\xf4\x90\x80\x80", "Ж\xd0"}},
    {"astral-then-raw-byte", {"😀\x80", "\xed\xb2\x80"}},
    {"empty-lines", {"", "a", "", "", "b", ""}},
    {"spaces", {" a ", "  ", " "}},
    {"outside-1251", {"\u0098 \u0080 \u00a0 \u00ff \ufffd \ufeff \uffff"}},
};
// clang-format on

TEST(RtfWriter, EveryNameRoundTrips) {
  // The trace puts the case's name on failures of both checks in the body, the one inside the
  // character loop included.
  for (const auto& c : kRoundTrips) {
    SCOPED_TRACE(c.name);
    const std::string rtf = write_rtf(c.lines);
    EXPECT_EQ(read_undo_text(rtf), c.lines);
    // Where char is signed, a byte such as 0xE0 is negative and would pass as less than 0x80,
    // hence the cast. ASSERT stops at the first such byte instead of reporting thousands.
    for (const char ch : rtf) ASSERT_LT(static_cast<unsigned char>(ch), 0x80) << "7-bit RTF";
  }
}

TEST(RtfWriter, EveryCharacterAndByteRoundTrips) {
  Lines lines;
  // One line for each byte value. CR, LF and NUL must not split or end a line, and the values from
  // 0x80 up are no valid UTF-8 alone, so they take the writer's path for raw bytes.
  for (int b = 0; b < 256; ++b) lines.emplace_back(1, static_cast<char>(b));
  std::string bmp;
  for (char32_t c = 0x80; c < 0x10000; ++c) {
    // Surrogates are not characters and have no valid UTF-8 form, so none is appended. The push
    // below still runs in that gap, where it adds empty lines that must round-trip as well.
    if (c < 0xD800 || c > 0xDFFF) append_utf8(bmp, c);
    if (c % 64 == 0) lines.push_back(std::exchange(bmp, {}));
  }
  std::string astral;
  // A sample, as all 1048576 characters would be slow. The step 97 shares no factor with 1024, so
  // the low ten bits take every value and each possible low surrogate is written; as it is smaller
  // than 1024, each high surrogate is met too.
  for (char32_t c = 0x10000; c <= 0x10FFFF; c += 97) append_utf8(astral, c);
  lines.push_back(astral);
  EXPECT_EQ(read_undo_text(write_rtf(lines)), lines);
}

TEST(RtfWriter, LongLinesRoundTrip) {
  // Lengths about the reader's 4 KiB pieces of input, in plain bytes, escapes and both mixed.
  Lines lines;
  // The lengths of about 1000 matter for the escapes: a Cyrillic letter takes four characters in
  // the RTF, so 1024 of them fill 4096 bytes. The varied lengths let the end of a piece fall at
  // different places within an escape.
  for (const std::size_t n : {1000, 1020, 1021, 1022, 1024, 2047, 2048, 4095, 4096, 4097, 10000}) {
    lines.push_back(std::string(n, 'a'));
    std::string cyrillic;
    for (std::size_t i = 0; i < n; ++i) cyrillic += "ж";
    lines.push_back(cyrillic);
    std::string mixed;
    // Gives "Жx" when i is a multiple of 7, otherwise "ё" when it is a multiple of 3 and "ab" for
    // the rest: Жx ab ab ё ab ab ё Жx and so on. The size counts UTF-8 bytes and may pass n by up
    // to two, as the longest piece has three.
    for (std::size_t i = 0; mixed.size() < n; ++i) mixed += i % 7 == 0 ? "Жx" : i % 3 ? "ab" : "ё";
    lines.push_back(mixed);
  }
  EXPECT_EQ(read_undo_text(write_rtf(lines)), lines);
}

// Pins the exact bytes the writer makes, where the round-trip tests would accept any form that the
// reader understands.
TEST(RtfWriter, EncodesAsARichEditControlOnACyrillicSystem) {
  const std::string start = rtf_document_start();
  EXPECT_TRUE(start.starts_with("{\\rtf1\\ansi\\ansicpg1251")) << start;
  EXPECT_NE(start.find("\\fcharset204"), std::string::npos) << start;
  EXPECT_NE(start.find("\\uc1"), std::string::npos) << start;
  // The end starts with the closing brace itself, so nothing stands between the last paragraph and
  // the end of the group. TellsASecondDocumentJoinedToTheFirst relies on this when it cuts a file
  // at its last brace.
  EXPECT_EQ(rtf_document_end().find('}'), 0U);

  const struct {
    const char* line;
    const char* rtf;
  } cases[] = {
      {"a.jpg", "a.jpg"},
      {"Жё№", "\\'c6\\'b8\\'b9"},
      {"é", "\\u233?"},
      {"😀", "\\u-10179?\\u-8704?"},
      {"\x80\xff", "\\u-9088?\\u-8961?"},
      {"\\{}", "\\\\\\{\\}"},
      {"\t\r\n\x7f", "\\'09\\'0d\\'0a\\'7f"},
  };
  for (const auto& c : cases) {
    // The CR LF after \par only breaks up the RTF source. The reader ignores literal line breaks,
    // so it adds no line.
    EXPECT_EQ(rtf_paragraph(c.line), std::string(c.rtf) + "\\par\r\n") << c.line;
  }
}

TEST(RtfWriter, AFileCutOffAfterAnyParagraphReadsTheLinesWrittenSoFar) {
  const Lines lines = {"/home/user/Фото/", "b.jpg", "a.jpg", "Ж {x}.png"};
  std::string live = rtf_document_start();
  for (std::size_t n = 0; n < lines.size(); ++n) {
    // Checked before the line is appended, so the first round reads the bare document start, which
    // must give no lines. The group is still open in every round, as it is while a run is writing.
    EXPECT_EQ(read_undo_text(live), Lines(lines.begin(), lines.begin() + n));
    append_rtf_paragraph(live, lines[n]);
  }
  // Appending paragraph by paragraph and writing all lines at once must give the same bytes, so a
  // file finished during a run cannot be told from one written whole.
  EXPECT_EQ(live + rtf_document_end(), write_rtf(lines));
}

// ---- Reader rules -----------------------------------------------------------------------

struct ReaderCase {
  const char* name;
  // A std::string and not a C string, so that a case can hold a NUL byte or be put together at run
  // time.
  std::string rtf;
  Lines lines;
};

// The span lets the constant table and the local arrays of differing lengths share this loop.
// EXPECT keeps going after a failure, so one run shows all the failing cases.
void expect_lines(std::span<const ReaderCase> cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(read_undo_text(c.rtf), c.lines) << c.name;
  }
}

// clang-format off
const ReaderCase kReaderCases[] = {
    {"par-and-line", "{\\rtf1 a\\par b\\line c\\par}", {"a", "b", "c"}},
    {"final-mark-not-counted", "{\\rtf1\\par\\par a\\par\\par}", {"", "", "a", ""}},
    {"last-line-without-mark", "{\\rtf1 a\\par b}", {"a", "b"}},
    {"no-text", "{\\rtf1\\ansi}", {}},
    {"one-space-ends-a-word", "{\\rtf1\\b  two\\b0\\par}", {" two"}},
    {"backslash-cr-lf-ends-line", "{\\rtf1 a\\\rb\\\nc\\par}", {"a", "b", "c"}},
    {"literal-cr-lf-ignored", "{\\rtf1 a\r\nb\rc\nd\\par}", {"abcd"}},
    {"tab", "{\\rtf1 a\\tab b\tc\\par}", {"a\tb\tc"}},
    {"symbols",
     "{\\rtf1\\~\\-\\_\\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote"
     "\\emspace\\enspace\\qmspace\\par}",
     {"\u00a0\u00ad\u2011—–•‘’“”\u2003\u2002\u2005"}},
    {"escaped-specials", "{\\rtf1 \\\\\\{\\}\\par}", {"\\{}"}},
    {"cp-bare-ansi-is-1252", "{\\rtf1\\ansi \\'e0\\'80\\par}", {"à€"}},
    {"cp-ansicpg", "{\\rtf1\\ansi\\ansicpg1251 \\'e0\\par}", {"а"}},
    {"cp-font-before-ansicpg",
     "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset238 A;}}\\f0\\'e8\\par}",
     {"č"}},
    {"cp-default-font",
     "{\\rtf1\\ansi\\deff1{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset204 B;}}\\'e0\\par}",
     {"а"}},
    {"cp-font-group-scoped",
     "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset204 B;}}\\f0{\\f1\\'e0}\\'e0\\par}",
     {"аà"}},
    {"cp-plain-back-to-default",
     "{\\rtf1\\ansi\\deff1{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset204 "
     "B;}}\\f0\\'e0\\plain\\'e0\\par}",
     {"àа"}},
    {"cp-unknown-charset-uses-ansicpg",
     "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset2 Symbol;}}\\f0\\'e0\\par}",
     {"а"}},
    {"cp-font-table-without-groups",
     "{\\rtf1{\\fonttbl\\f0\\fcharset0 A;\\f1\\fcharset204 B;}\\f1\\'e0\\par}",
     {"а"}},
    {"cp-raw-8-bit-text", "{\\rtf1\\ansi\\ansicpg1251 \xe0\\par}", {"а"}},
    {"unicode-negative-and-pair", "{\\rtf1\\u-3913?\\u-10179?\\u-8704?\\par}", {"\uf0b7😀"}},
    {"unicode-fallback-uc2", "{\\rtf1\\uc2\\u1046\\'e0x\\u1046 yz\\par}", {"ЖЖ"}},
    {"uc-group-scoped", "{\\rtf1{\\uc2\\u1046ab}\\u1046cd\\par}", {"ЖЖd"}},
    {"uc0-skips-nothing", "{\\rtf1\\uc0\\u1046?\\par}", {"Ж?"}},
    {"fallback-stops-at-brace", "{\\rtf1\\uc3\\u1046{x}y\\par}", {"Жxy"}},
    {"lone-high-surrogate", "{\\rtf1\\u-10179?a\\u-10179?\\par}", {"\ufffda\ufffd"}},
    {"raw-byte-escapes", "{\\rtf1\\u-9088?\\u-8961?\\par}", {"\x80\xff"}},
    {"destinations-give-no-text",
     "{\\rtf1{\\*\\generator W;}{\\info{\\title T}{\\author A}}{\\colortbl;\\red0\\green0\\blue0;}"
     "{\\stylesheet{\\s0 Normal;}}{\\pict\\pngblip 89504e}{\\header H\\par}{\\*\\unknown{\\x y}}"
     "{\\field{\\*\\fldinst HYPERLINK}{\\fldrslt shown}}\\par}",
     {"shown"}},
    {"bin-data-skipped", "{\\rtf1 a\\bin3 }\\}b\\par}", {"ab"}},
    {"text-after-outer-group", "{\\rtf1 a\\par}b\\par}", {"a"}},
    {"missing-closing-braces", "{\\rtf1{\\b a\\par b", {"a", "b"}},
};
// clang-format on

TEST(RtfReader, FollowsTheRulesOfARichEditControl) { expect_lines(kReaderCases); }

// The document names code page 1252 throughout, so in every row but the first the right text comes
// only from the font's charset: read as 1252, the escape c0 for charset 204 would be "À" and not
// the Cyrillic letter.
TEST(RtfReader, DecodesEscapesByTheCodePageOfEachCharset) {
  // Each font as a writer on that system names it; the document's own code page is another.
  const struct {
    int charset;
    const char* font;
    const char* escapes;
    const char* text;
  } cases[] = {
      {0, "Arial", "\\'80", "€"},
      {204, "Arial CYR", "\\'c0", "А"},
      {238, "Arial CE", "\\'8a", "Š"},
      {161, "Arial Greek", "\\'c1", "Α"},
      {162, "Arial TUR", "\\'d0", "Ğ"},
      {177, "Arial (Hebrew)", "\\'e0", "א"},
      {178, "Arial (Arabic)", "\\'c7", "ا"},
      {186, "Arial Baltic", "\\'c0", "Ą"},
      {163, "Arial (Vietnamese)", "\\'c3", "Ă"},
      {222, "Tahoma", "\\'a1", "ก"},
      {128, "MS Gothic", "\\'93\\'fa\\'96\\'7b", "日本"},
      {128, "MS Gothic", "\\'83A\\'b1", "アｱ"},           // a literal trail byte; a one-byte kana
      {128, "MS Mincho", "\\'95\\'5c\\'95\\\\", "表表"},  // trail byte 0x5C, escaped too
      {134, "SimSun", "\\'d6\\'d0\\'ce\\'c4", "中文"},
      {136, "PMingLiU", "\\'a4\\'a4\\'a4\\'e5", "中文"},
      {129, "Gulim", "\\'c7\\'d1\\'b1\\'b9", "한국"},
      {255, "Terminal", "\\'84\\'94\\'81", "äöü"},
  };
  for (const auto& c : cases) {
    // The text ".txt" follows the escapes directly, which shows that a decoder of two-byte
    // characters does not take the dot for a trail byte or hold back the last character.
    const std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset" +
                            std::to_string(c.charset) + " " + c.font +
                            ";}}\\viewkind4\\uc1\\pard\\f0\\fs18 " + c.escapes + ".txt\\par\r\n}";
    EXPECT_EQ(read_undo_text(rtf), Lines{std::string(c.text) + ".txt"}) << "fcharset" << c.charset;
  }
}

TEST(RtfReader, DecodesOtherCodePagesThroughTheSystemConverter) {
  // clang-format off
  const ReaderCase cases[] = {
      {"ansicpg932", "{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 MS Gothic;}}\\f0 \\'93\\'fa\\'96\\'7b\\par}",
       {"日本"}},
      {"raw-bytes", "{\\rtf1\\ansi\\ansicpg932 \x93\xfa\x83\x41\\par}", {"日ア"}},
      {"line-break-between-bytes", "{\\rtf1\\ansi\\ansicpg932 \\'93\r\n\\'fa\\par}", {"日"}},
      {"fallback-of-two-bytes-skipped",
       "{\\rtf1\\ansi\\ansicpg932\\uc2 \\u26085\\'93\\'fa\\u26412\\'96\\'7b\\par}", {"日本"}},
      {"in-a-cyrillic-document",
       "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 Arial;}{\\f1\\fcharset128 MS Mincho;}}"
       "\\f0\\'d4\\'ee\\'f2\\'ee {\\f1\\'93\\'fa}\\'e0\\par}",
       {"Фото 日а"}},
      {"three-byte-utf8", "{\\rtf1\\ansi\\ansicpg65001 \\'e6\\'97\\'a5\\'d0\\'96\\par}", {"日Ж"}},
      {"dos-cyrillic", "{\\rtf1\\ansi\\ansicpg866 \\'8f\\'e0\\'a8\\'a2\\'a5\\'e2\\par}", {"Привет"}},
      {"koi8-r", "{\\rtf1\\ansi\\ansicpg20866 \\'f0\\'d2\\'c9\\'d7\\'c5\\'d4\\par}", {"Привет"}},
      {"bad-trail-read-alone", "{\\rtf1\\ansi\\ansicpg932 \\'93 x\\'93\\'fa\\par}", {"\ufffd x日"}},
      {"lead-cut-by-par", "{\\rtf1\\ansi\\ansicpg932 \\'93\\par\\'fa\\par}", {"\ufffd", "\ufffd"}},
      {"lead-cut-by-unicode", "{\\rtf1\\ansi\\ansicpg932 \\'93\\u1046?\\par}", {"\ufffdЖ"}},
      {"lead-at-end", "{\\rtf1\\ansi\\ansicpg65001 a\\'e6\\'97", {"a\ufffd"}},
      {"unknown-code-page-is-1252", "{\\rtf1\\ansi\\ansicpg42 \\'80\\par}", {"€"}},
  };
  // clang-format on
  expect_lines(cases);
}

// Checks the built-in table against the system's iconv, then checks that the encoder is its
// inverse over the upper half of the code page.
TEST(CodePages, Windows1251IsTheConvertersAndEncodesExactlyItsOwnCharacters) {
  const auto built_in = CodePage::open(1251);
  // With the byte order named, iconv writes no byte order mark, so the four bytes it puts out are
  // the character itself. They are stored straight into a char32_t, which fits a little-endian
  // machine.
  const iconv_t cd = iconv_open("UTF-32LE", "CP1251");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  // Starts at 0x80 because the bytes below are plain ASCII.
  for (int b = 0x80; b < 0x100; ++b) {
    const char32_t c = built_in->byte(static_cast<unsigned char>(b));
    char byte = static_cast<char>(b);
    char* in = &byte;
    std::size_t in_left = 1;
    // Preset to U+FFFD: for a byte with no character iconv fails and writes nothing, so this value
    // stays and is what the built-in table must give as well. That is why the result of iconv is
    // not looked at.
    char32_t converted = 0xFFFD;
    char* out = reinterpret_cast<char*>(&converted);
    std::size_t out_left = sizeof converted;
    iconv(cd, &in, &in_left, &out, &out_left);
    EXPECT_EQ(c, converted) << std::hex << b;
    // U+FFFD marks a byte without a character here, so there is nothing to encode back.
    if (c == 0xFFFD) continue;
    EXPECT_EQ(encode_windows_1251(c), static_cast<unsigned char>(b)) << std::hex << b;
  }
  iconv_close(cd);
  EXPECT_EQ(encode_windows_1251(U'é'), std::nullopt);
  // Although "a" exists in Windows-1251, the encoder answers only for the upper half; a caller has
  // to deal with ASCII itself before asking.
  EXPECT_EQ(encode_windows_1251(U'a'), std::nullopt);
}

TEST(RtfReader, NotRtfIsReadAsPlainText) {
  EXPECT_EQ(read_undo_text("\\foobar\n"), Lines{"\\foobar"});
  // One letter short of "{\rtf", so the brace and the backslash stay as text, and CR LF counts as
  // a single line break. The parentheses around Lines are needed because the macro would split its
  // arguments at the comma inside the braces.
  EXPECT_EQ(read_undo_text("{\\rt x\r\ny"), (Lines{"{\\rt x", "y"}));
  EXPECT_EQ(read_undo_text(""), Lines{});
}

// ---- The order of the pairs and joined files ----------------------------------------------

TEST(RtfReader, FindsTheRunOrderMarkInTheKeywordsOrInTheOldDestination) {
  // The mark counts only as a whole word, ended by a space, comma, semicolon or the group's end,
  // and only in \keywords directly within the document's \info, or as the older destination of its
  // own. The same word in a title, in a skipped destination or in a line of text is the user's own
  // and must not change how the pairs are read.
  const struct {
    const char* name;
    std::string rtf;
    bool run_order;
  } cases[] = {
      {"this-writer", write_rtf({"/p/", "b", "a"}), true},
      {"old-destination", "{\\rtf1{\\*\\brismontrunorder}/p/\\par}", true},
      {"keywords", "{\\rtf1{\\info{\\title T}{\\keywords brismont-run-order}}/p/\\par}", true},
      // A user may add keywords of their own; word processors put commas or spaces between them.
      {"among-keywords", "{\\rtf1{\\info{\\keywords photos, brismont-run-order;x}}/p/\\par}", true},
      {"a-second-keywords-group", "{\\rtf1{\\info{\\keywords a}{\\keywords brismont-run-order}}}",
       true},
      {"keywords-across-lines", "{\\rtf1{\\info{\\keywords brismont-run\r\n-order}}}", true},
      {"no-mark", "{\\rtf1{\\info{\\keywords photos}}/p/\\par}", false},
      {"part-of-a-word", "{\\rtf1{\\info{\\keywords brismont-run-orders xbrismont-run-order}}}",
       false},
      {"in-the-title", "{\\rtf1{\\info{\\title brismont-run-order}{\\doccomm brismont-run-order}}}",
       false},
      {"keywords-outside-info", "{\\rtf1{\\*\\keywords brismont-run-order}}", false},
      {"info-in-another-destination", "{\\rtf1{\\*\\x{\\info{\\keywords brismont-run-order}}}}",
       false},
      {"a-line-of-text", "{\\rtf1 brismont-run-order\\par}", false},
      {"plain-text", "/p/\nbrismont-run-order\n", false},
  };
  for (const auto& c : cases) {
    const UndoText text = read_undo_file(c.rtf);
    EXPECT_EQ(text.run_order, c.run_order) << c.name;
    // A mark, extra groups or a single folder line at the top must not be taken for a joined
    // document.
    EXPECT_FALSE(text.second_document) << c.name;
  }
  // The keywords give no line.
  EXPECT_EQ(read_undo_text(write_rtf({"/p/", "b", "a"})), (Lines{"/p/", "b", "a"}));
}

// Two undo files joined into one would mix the rows of two folders, so the reader reports it.
// Within RTF the sign is a second \rtf group outside any skipped destination; in plain text it is
// a later line that looks like a folder, rooted and ending in a separator. "/q/" is one, while
// "old/b" and "/a" are rows.
TEST(RtfReader, TellsASecondDocumentJoinedToTheFirst) {
  const std::string first = write_rtf({"/p/", "b", "a"});
  const std::string second = write_rtf({"/q/", "d", "c"});
  const std::string unclosed = first.substr(0, first.rfind('}'));  // a killed run's file
  const struct {
    const char* name;
    std::string rtf;
    bool second;
  } cases[] = {
      {"unclosed-then-closed", unclosed + second, true},
      {"closed-then-closed", first + second, true},
      {"unclosed-then-unclosed", unclosed + unclosed, true},
      {"closed-then-a-line-break", first + "\r\n", false},
      {"text-after-the-document", first + "{\\b x}", false},
      {"in-a-skipped-destination", "{\\rtf1{\\*\\x{\\rtf1 y}}a\\par}", false},
      // A plain-text undo file joined on: its folder line, or its RTF neighbour, gives it away.
      {"closed-then-plain", first + "/q/\nd\nc\n", true},
      {"plain-then-plain", "/p/\nb\na\n/q/\nd\nc\n", true},
      {"plain-then-rtf", "/p/\nb\na\n" + second, true},
      {"old-plain-then-old-plain", "C:\\p\\\r\nb\r\na\r\nC:\\q\\\r\nd\r\nc\r\n", true},
      // Rows name files: a move into a subfolder, or a name with a backslash, is no folder line.
      {"plain-rows-with-separators", "/p/\nold/b\n/a\nc\\d\nd\n", false},
      {"plain-folder-line-only", "/p/\n", false},
  };
  // Only the flag is checked here; the lines that such a joined file gives are checked below.
  for (const auto& c : cases) EXPECT_EQ(read_undo_file(c.rtf).second_document, c.second) << c.name;
  // The lines are what a rich-edit control reads: the second file's folder line among the rows
  // where the first file's group was left open.
  EXPECT_EQ(read_undo_text(unclosed + second), (Lines{"/p/", "b", "a", "/q/", "d", "c"}));
}

TEST(RtfReader, AKilledRunsFileCutInsideARecordGivesNoShortenedName) {
  // A run killed while it appends a record leaves its file cut at any byte, its group open. Read
  // as a shorter name, a cut old name would send a file to a name it never had when turned back.
  const Lines full{"/p/", "IMG_0002.jpg", "d\xc3\xa9j\xc3\xa0.jpg", "IMG_0001.jpg", "a{b}\\c.jpg"};
  std::string killed = rtf_document_start();
  // The cuts start after the header, the point from which the file is a complete, if empty,
  // document.
  const std::size_t header = killed.size();
  for (const std::string& line : full) append_rtf_paragraph(killed, line);
  // Tries every byte, the full length included, so cuts fall inside escapes, inside \par and
  // between the bytes of a two-escape character.
  for (std::size_t cut = header; cut <= killed.size(); ++cut) {
    const Lines lines = read_undo_text(killed.substr(0, cut)).to_strings();
    // Has to come before the comparison: std::equal with three iterators reads as many elements
    // from full as there are lines, and more than five would run past its end.
    ASSERT_LE(lines.size(), full.size()) << cut;
    // Lines may be missing at the end but none may be altered. A cut after "IMG_00" must give just
    // "/p/", not a second line "IMG_00".
    EXPECT_TRUE(std::equal(lines.begin(), lines.end(), full.begin()))
        << "cut at " << cut << ": a line that is no whole line of the file";
  }
  // With the last \par complete, the missing closing brace costs no line.
  EXPECT_EQ(read_undo_text(killed), full);
  // Another program's document without its closing brace keeps its last text.
  EXPECT_EQ(read_undo_text("{\\rtf1 a\\par b"), (Lines{"a", "b"}));
}

// ---- Hostile input: lines come back, never a crash or a hang ------------------------------

TEST(RtfReader, SurvivesDeepNesting) {
  // Far more groups than a reader could handle with a function call for each, or would want to
  // store in full.
  const std::string open(100000, '{');
  const std::string close(100000, '}');
  EXPECT_EQ(read_undo_text("{\\rtf1 " + open + "x"), Lines{"x"});
  // The code page set outside still applies at the innermost level, and the equal number of
  // closing braces leads back to the outer group, so the text after them is read too.
  EXPECT_EQ(read_undo_text("{\\rtf1\\ansicpg1251 " + open + "\\'e0\\par" + close + "\\'e1\\par}"),
            (Lines{"а", "б"}));
  // State changed in groups beyond the stored depth is dropped when they close.
  EXPECT_EQ(read_undo_text("{\\rtf1 " + open + "\\uc0" + close + "\\u1046?\\par}"), Lines{"Ж"});
  // The first closing brace ends the document, so the surplus ones must not count below zero and
  // "x" lies outside it.
  EXPECT_EQ(read_undo_text("{\\rtf1 " + close + "x\\par}"), Lines{});
}

TEST(RtfReader, SurvivesCutOffAndOversizedControlWords) {
  const std::string digits(300, '9');
  // clang-format off
  const ReaderCase cases[] = {
      {"huge-bin", "{\\rtf1 a\\bin" + digits + " xyz\\par}", {"a"}},
      {"negative-bin", "{\\rtf1 a\\bin-5 b\\par}", {"ab"}},
      {"huge-unicode", "{\\rtf1\\u" + digits + "?\\par}", {"\ufffd"}},
      {"huge-negative-unicode", "{\\rtf1\\u-" + digits + "?\\par}", {"\ufffd"}},
      {"huge-uc", "{\\rtf1{\\uc" + digits + "\\u1046 abc}d\\par}", {"Жd"}},
      {"huge-font-and-code-page",
       "{\\rtf1\\ansicpg" + digits + "{\\fonttbl{\\f" + digits + "\\fcharset" + digits +
           " X;}}\\f" + digits + "\\'e0\\par}",
       {"à"}},
      {"long-word", "{\\rtf1\\" + std::string(1000, 'x') + " a\\par}", {"a"}},
      {"cut-hex", "{\\rtf1 a\\'", {"a"}},
      {"cut-hex-one-digit", "{\\rtf1 a\\'4", {"a\x04"}},
      {"cut-backslash", "{\\rtf1 a\\", {"a"}},
      {"cut-unicode", "{\\rtf1 a\\u", {"a"}},
      {"minus-without-digits-is-text", "{\\rtf1 a\\u-", {"a-"}},
      {"cut-surrogate", "{\\rtf1 a\\u-10179?", {"a\ufffd"}},
      {"nul-bytes", std::string("{\\rtf1 a\0b\\par}", 15), {"ab"}},
  };
  // clang-format on
  expect_lines(cases);
}

TEST(RtfReader, ReadsLargeFilesInOnePass) {
  // A reader that rescans or nests per token would not finish these in any useful time.
  auto repeat = [](std::string_view piece, std::size_t bytes) {
    std::string out;
    // The loop stops at the first size of at least `bytes` and so overshoots by less than one
    // piece; this reserve covers that without growing the buffer again.
    out.reserve(bytes + piece.size());
    while (out.size() < bytes) out.append(piece);
    return out;
  };
  // 16 MiB, or 16777216 bytes.
  constexpr std::size_t kSize = 16 << 20;
  const std::string lines = "{\\rtf1 " + repeat("name.jpg\\par ", kSize) + "}";
  // A piece has 13 characters and gives one line. 13 * 1290555 is 16777215, one byte short, so
  // another piece is added: 1290556 lines, and the closing brace after the last \par adds none.
  EXPECT_EQ(read_undo_text(lines).size(), kSize / 13 + 1);

  const std::string one_line = "{\\rtf1\\ansicpg1251 " + repeat("\\u1046?\\'e0{\\b x}", kSize);
  const auto read = read_undo_text(one_line);
  // ASSERT, since read[0] below needs a line to exist. There is no \par in the input, so
  // everything is a single line, kept although the outer group is not closed.
  ASSERT_EQ(read.size(), 1U);
  // A piece has 17 characters, and kSize is again one byte past a multiple, hence the + 1. It
  // yields "Ж" and "а" of two bytes each and "x" of one, so five bytes of UTF-8.
  EXPECT_EQ(read[0].size(), (kSize / 17 + 1) * 5);

  // Nesting 16 million deep: a call for each group would run out of stack, and a full saved state
  // for each would take many times the size of the input.
  EXPECT_EQ(read_undo_text("{\\rtf1 " + std::string(kSize, '{') + "x" + std::string(kSize, '}')),
            Lines{"x"});
  // Text, escapes and \par within a skipped destination must give no lines, and the skipping has
  // to be a single pass as well.
  EXPECT_EQ(read_undo_text("{\\rtf1{\\*\\skipped " + repeat("\\'e0 text \\par ", kSize) + "}}"),
            Lines{});
}

}  // namespace
}  // namespace brismont
