// SPDX-License-Identifier: MIT
#include "core/code_pages.hpp"

#include <algorithm>
#include <cerrno>

#include <iconv.h>

#include "core/utf8.hpp"

namespace brismont {
namespace {

// The tables stand as tools/gen_code_pages.py writes them.
// clang-format off
// BEGIN GENERATED TABLES (tools/gen_code_pages.py)
constexpr char16_t kHigh1251[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

struct Reverse1251 {
  char16_t c;
  unsigned char byte;
};

// Sorted by character, as the binary search in encode_windows_1251 needs. Byte 0x98 has no row,
// because kHigh1251 gives it U+FFFD, so U+FFFD has no byte here.
constexpr Reverse1251 kReverse1251[] = {
    {0x00A0, 0xA0}, {0x00A4, 0xA4}, {0x00A6, 0xA6}, {0x00A7, 0xA7}, {0x00A9, 0xA9}, {0x00AB, 0xAB},
    {0x00AC, 0xAC}, {0x00AD, 0xAD}, {0x00AE, 0xAE}, {0x00B0, 0xB0}, {0x00B1, 0xB1}, {0x00B5, 0xB5},
    {0x00B6, 0xB6}, {0x00B7, 0xB7}, {0x00BB, 0xBB}, {0x0401, 0xA8}, {0x0402, 0x80}, {0x0403, 0x81},
    {0x0404, 0xAA}, {0x0405, 0xBD}, {0x0406, 0xB2}, {0x0407, 0xAF}, {0x0408, 0xA3}, {0x0409, 0x8A},
    {0x040A, 0x8C}, {0x040B, 0x8E}, {0x040C, 0x8D}, {0x040E, 0xA1}, {0x040F, 0x8F}, {0x0410, 0xC0},
    {0x0411, 0xC1}, {0x0412, 0xC2}, {0x0413, 0xC3}, {0x0414, 0xC4}, {0x0415, 0xC5}, {0x0416, 0xC6},
    {0x0417, 0xC7}, {0x0418, 0xC8}, {0x0419, 0xC9}, {0x041A, 0xCA}, {0x041B, 0xCB}, {0x041C, 0xCC},
    {0x041D, 0xCD}, {0x041E, 0xCE}, {0x041F, 0xCF}, {0x0420, 0xD0}, {0x0421, 0xD1}, {0x0422, 0xD2},
    {0x0423, 0xD3}, {0x0424, 0xD4}, {0x0425, 0xD5}, {0x0426, 0xD6}, {0x0427, 0xD7}, {0x0428, 0xD8},
    {0x0429, 0xD9}, {0x042A, 0xDA}, {0x042B, 0xDB}, {0x042C, 0xDC}, {0x042D, 0xDD}, {0x042E, 0xDE},
    {0x042F, 0xDF}, {0x0430, 0xE0}, {0x0431, 0xE1}, {0x0432, 0xE2}, {0x0433, 0xE3}, {0x0434, 0xE4},
    {0x0435, 0xE5}, {0x0436, 0xE6}, {0x0437, 0xE7}, {0x0438, 0xE8}, {0x0439, 0xE9}, {0x043A, 0xEA},
    {0x043B, 0xEB}, {0x043C, 0xEC}, {0x043D, 0xED}, {0x043E, 0xEE}, {0x043F, 0xEF}, {0x0440, 0xF0},
    {0x0441, 0xF1}, {0x0442, 0xF2}, {0x0443, 0xF3}, {0x0444, 0xF4}, {0x0445, 0xF5}, {0x0446, 0xF6},
    {0x0447, 0xF7}, {0x0448, 0xF8}, {0x0449, 0xF9}, {0x044A, 0xFA}, {0x044B, 0xFB}, {0x044C, 0xFC},
    {0x044D, 0xFD}, {0x044E, 0xFE}, {0x044F, 0xFF}, {0x0451, 0xB8}, {0x0452, 0x90}, {0x0453, 0x83},
    {0x0454, 0xBA}, {0x0455, 0xBE}, {0x0456, 0xB3}, {0x0457, 0xBF}, {0x0458, 0xBC}, {0x0459, 0x9A},
    {0x045A, 0x9C}, {0x045B, 0x9E}, {0x045C, 0x9D}, {0x045E, 0xA2}, {0x045F, 0x9F}, {0x0490, 0xA5},
    {0x0491, 0xB4}, {0x2013, 0x96}, {0x2014, 0x97}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201A, 0x82},
    {0x201C, 0x93}, {0x201D, 0x94}, {0x201E, 0x84}, {0x2020, 0x86}, {0x2021, 0x87}, {0x2022, 0x95},
    {0x2026, 0x85}, {0x2030, 0x89}, {0x2039, 0x8B}, {0x203A, 0x9B}, {0x20AC, 0x88}, {0x2116, 0xB9},
    {0x2122, 0x99},
};
// END GENERATED TABLES
// clang-format on

}  // namespace

// The system's converter of one code page. Each conversion starts from the initial state and is
// flushed at its end: the converters of Windows-1255 and 1258 hold a base letter back for a
// combining mark that may follow, while a rich-edit control gives every byte its own character.
struct CodePage::Converter {
  // incomplete means that the bytes are a good start and more must follow; invalid means that no
  // character came out of them.
  enum class Result { character, incomplete, invalid };

  static std::unique_ptr<Converter> open(unsigned number);
  Result convert(std::string_view bytes, char32_t& c);

  // open makes a Converter only from a descriptor that iconv_open really gave, so there is always
  // one to close.
  ~Converter() { iconv_close(cd); }
  iconv_t cd;
};

namespace {

// iconv's name of a Windows code page.
std::string iconv_name(unsigned number) {
  // These are the numbers whose iconv name is not simply "CP" and the number.
  switch (number) {
    case 10000: return "MACINTOSH";
    case 20866: return "KOI8-R";
    case 21866: return "KOI8-U";
    case 51932: return "EUC-JP";
    case 51936: return "EUC-CN";
    case 51949: return "EUC-KR";
    case 54936: return "GB18030";
    case 65001: return "UTF-8";
    default: break;
  }
  // The last digits give the part of the standard: 28605 becomes ISO-8859-15.
  if (number >= 28591 && number <= 28606) return "ISO-8859-" + std::to_string(number - 28590);
  return "CP" + std::to_string(number);
}

}  // namespace

std::unique_ptr<CodePage::Converter> CodePage::Converter::open(unsigned number) {
  // Windows numbers its code pages below 65536; a larger one is not worth asking about.
  if (number == 0 || number > 65535) return nullptr;
  // Naming the byte order keeps iconv from writing a byte order mark, so the first four bytes of
  // output are already the character.
  const iconv_t cd = iconv_open("UTF-32LE", iconv_name(number).c_str());
  // iconv_open reports failure with -1, not with a null pointer.
  if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
  return std::unique_ptr<Converter>(new Converter{cd});
}

CodePage::Converter::Result CodePage::Converter::convert(std::string_view bytes, char32_t& c) {
  // One descriptor serves every call, so whatever an unfinished or failed conversion left in it is
  // dropped first.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  unsigned char out[16];
  char* out_at = reinterpret_cast<char*>(out);
  std::size_t out_left = sizeof out;
  // EINVAL is iconv's error for input that ends inside a character. The other errors, an output
  // that outgrows the 16 bytes among them, count as invalid.
  if (iconv(cd, &in, &in_left, &out_at, &out_left) == static_cast<std::size_t>(-1))
    return errno == EINVAL ? Result::incomplete : Result::invalid;
  // This second call writes out a letter that the converter was still holding back. Only after it
  // does the count of written bytes tell whether a whole character came out.
  if (iconv(cd, nullptr, nullptr, &out_at, &out_left) == static_cast<std::size_t>(-1) ||
      sizeof out - out_left < 4)
    return Result::invalid;
  // Put together byte by byte, so the host's own byte order does not matter: 10 04 00 00 gives
  // 0x10 | 0x04 << 8 = U+0410.
  c = char32_t(out[0]) | char32_t(out[1]) << 8 | char32_t(out[2]) << 16 | char32_t(out[3]) << 24;
  return Result::character;
}

CodePage::CodePage(unsigned number, std::unique_ptr<Converter> converter)
    : number_(number), converter_(std::move(converter)) {
  // Every byte starts as the code point of the same value, which is Latin-1. open replaces the
  // upper half; the last fallback in CodePages::get keeps it as it is.
  for (int b = 0; b < 256; ++b) bytes_[b] = static_cast<char32_t>(b);
}

// Defined here because the unique_ptr member needs the complete Converter to delete it.
CodePage::~CodePage() = default;

std::unique_ptr<CodePage> CodePage::open(unsigned number) {
  if (number == 1251) {
    std::unique_ptr<CodePage> page(new CodePage(number, nullptr));
    std::copy(std::begin(kHigh1251), std::end(kHigh1251), page->bytes_.begin() + 0x80);
    return page;
  }
  auto converter = Converter::open(number);
  if (converter == nullptr) return nullptr;
  std::unique_ptr<CodePage> page(new CodePage(number, std::move(converter)));
  // Each upper byte is tried alone once, so byte() is a plain lookup later. A lead byte comes back
  // from sequence as kLeadByte and is stored as such; the lower half is not asked about and stays
  // ASCII.
  for (int b = 0x80; b < 0x100; ++b) {
    const char byte = static_cast<char>(b);
    page->bytes_[b] = page->sequence(std::string_view(&byte, 1)).value_or(0xFFFD);
  }
  return page;
}

std::optional<char32_t> CodePage::sequence(std::string_view bytes) {
  // The pages without a converter have one character a byte, so there is no longer sequence to
  // read.
  if (converter_ == nullptr) return std::nullopt;
  char32_t c = 0;
  switch (converter_->convert(bytes, c)) {
    case Converter::Result::character: return c;
    case Converter::Result::incomplete:
      // Still unfinished at four bytes means no character, so a caller that adds one byte at a
      // time comes to an end.
      if (bytes.size() < kMaxSequence) return kLeadByte;
      return std::nullopt;
    case Converter::Result::invalid: return std::nullopt;
  }
  return std::nullopt;
}

// The page returned may carry another number than the one asked for: an unknown number gives the
// page whose number() is 1252.
CodePage& CodePages::get(unsigned number) {
  if (const auto it = by_number_.find(number); it != by_number_.end()) return *it->second;
  CodePage* page = nullptr;
  if (auto opened = CodePage::open(number)) {
    // The set owns each page through a pointer of its own, so references given out earlier stay
    // good when the vector grows.
    page = open_.emplace_back(std::move(opened)).get();
  } else if (number != 1252) {
    // The inner call cannot come back here, since 1252 itself takes the last branch.
    page = &get(1252);
  } else {
    // Without a converter even for 1252, Latin-1 is the nearest: the same characters from 0xA0.
    page = open_.emplace_back(std::unique_ptr<CodePage>(new CodePage(28591, nullptr))).get();
  }
  // Stored under the number asked for, so an unknown one is not tried with the converter again.
  by_number_.emplace(number, page);
  return *page;
}

std::optional<unsigned> code_page_of_charset(int charset) {
  // A charset without a case gives nothing rather than a default, which leaves the choice to the
  // caller.
  switch (charset) {
    case 0: return 1252;
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254:  // PC 437
    case 255:  // OEM
      return 437;
    default: return std::nullopt;
  }
}

std::optional<unsigned char> encode_windows_1251(char32_t c) {
  // These 64 letters lie in the same order in both codes, so no search is needed: U+0430 gives
  // 0xC0 + 0x20 = 0xE0.
  if (c >= 0x0410 && c <= 0x044F) return static_cast<unsigned char>(0xC0 + (c - 0x0410));
  // ASCII gives nothing here although its byte is the same; a caller has to handle it before
  // asking.
  if (c < 0x80 || c > 0xFFFF) return std::nullopt;
  const auto* end = std::end(kReverse1251);
  const auto* it = std::lower_bound(std::begin(kReverse1251), end, c,
                                    [](const Reverse1251& r, char32_t v) { return r.c < v; });
  // The search stops at the first row not below c, which may be another character: U+2015 stops at
  // the row of U+2018.
  if (it == end || it->c != c) return std::nullopt;
  return it->byte;
}

std::string decode_windows_1251(std::string_view bytes) {
  std::string out;
  // Only a first guess: a character such as U+20AC takes three bytes, and the string then grows by
  // itself.
  out.reserve(bytes.size() * 2);
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80) {
      out.push_back(ch);
    } else {
      // Byte 0x98 becomes U+FFFD, which encode_windows_1251 cannot turn back.
      append_utf8(out, kHigh1251[b - 0x80]);
    }
  }
  return out;
}

}  // namespace brismont
