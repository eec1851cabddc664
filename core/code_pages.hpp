// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace brismont {

/// A Windows code page, read through the system's converter (glibc's iconv); Windows-1251, the
/// code page of this program's own files, is built in.
class CodePage {
 public:
  /// What byte() gives for a byte that starts a character of more bytes.
  static constexpr char32_t kLeadByte = 0x110000;

  /// Opens a code page by its Windows number; null when the converter does not know it.
  static std::unique_ptr<CodePage> open(unsigned number);

  ~CodePage();
  CodePage(const CodePage&) = delete;
  CodePage& operator=(const CodePage&) = delete;

  /// The Windows number of the code page.
  unsigned number() const { return number_; }

  /// The character of a byte read alone: the byte itself below 0x80, U+FFFD where the code page
  /// has none, kLeadByte where more bytes must follow.
  char32_t byte(unsigned char b) const { return bytes_[b]; }

  /// The character of a lead byte and the bytes after it (at most kMaxSequence in all):
  /// kLeadByte while more bytes must follow, nothing when the bytes make no character.
  std::optional<char32_t> sequence(std::string_view bytes);

  /// The longest character of any code page, in bytes.
  static constexpr std::size_t kMaxSequence = 4;

 private:
  struct Converter;
  CodePage(unsigned number, std::unique_ptr<Converter> converter);

  unsigned number_;
  std::unique_ptr<Converter> converter_;  // null for the built-in code pages
  std::array<char32_t, 256> bytes_{};

  friend class CodePages;
};

/// The code pages one document uses, each opened once on first use and kept while the set lives.
class CodePages {
 public:
  /// The code page of a Windows number; one the converter does not know reads as 1252 (as
  /// Latin-1 where the converter has no 1252 either).
  CodePage& get(unsigned number);

 private:
  std::unordered_map<unsigned, CodePage*> by_number_;
  std::vector<std::unique_ptr<CodePage>> open_;
};

/// The Windows code page of an RTF \fcharsetN (0 = 1252, 204 = 1251, 128 = 932, ...), if known.
std::optional<unsigned> code_page_of_charset(int charset);

/// The Windows-1251 byte of a character, if it has one above 127.
std::optional<unsigned char> encode_windows_1251(char32_t c);

/// Text in Windows-1251 as UTF-8.
std::string decode_windows_1251(std::string_view bytes);

}  // namespace brismont
