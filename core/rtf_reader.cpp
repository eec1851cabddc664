// SPDX-License-Identifier: MIT
#include "core/rtf_reader.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>

#include "core/code_pages.hpp"
#include "core/text_lines.hpp"
#include "core/utf8.hpp"

namespace brismont {
namespace {

// Groups nested deeper than this share the state of the deepest stored one; they are only
// counted, so that any nesting costs bounded memory.
constexpr std::size_t kMaxStoredDepth = 4096;
constexpr std::int64_t kParamLimit = 2147483647;

// The document information and its keywords are read for the mark of run order; every other
// destination is skipped.
enum class Dest : std::uint8_t { text, font_table, skip, info, keywords };

struct Group {
  int font = -1;  // -1: the document's default font
  int uc = 1;
  Dest dest = Dest::text;
};

enum class Action : std::uint8_t {
  par,
  character,
  unicode,
  uc,
  bin,
  font,
  fcharset,
  deff,
  ansicpg,
  plain,
  font_table,
  destination,
  run_order,
  info,
  keywords,
  document
};

struct Keyword {
  std::string_view name;
  Action action;
  char16_t c;
};

constexpr Keyword kKeywords[] = {
    {"aftncn", Action::destination, 0},
    {"aftnsep", Action::destination, 0},
    {"aftnsepc", Action::destination, 0},
    {"annotation", Action::destination, 0},
    {"ansicpg", Action::ansicpg, 0},
    {"atnauthor", Action::destination, 0},
    {"atndate", Action::destination, 0},
    {"atnicn", Action::destination, 0},
    {"atnid", Action::destination, 0},
    {"atnparent", Action::destination, 0},
    {"atnref", Action::destination, 0},
    {"atntime", Action::destination, 0},
    {"atrfend", Action::destination, 0},
    {"atrfstart", Action::destination, 0},
    {"author", Action::destination, 0},
    {"background", Action::destination, 0},
    {"bin", Action::bin, 0},
    {"bkmkend", Action::destination, 0},
    {"brismontrunorder", Action::run_order, 0},
    {"bkmkstart", Action::destination, 0},
    {"blipuid", Action::destination, 0},
    {"bullet", Action::character, 0x2022},
    {"buptim", Action::destination, 0},
    {"category", Action::destination, 0},
    {"colorschememapping", Action::destination, 0},
    {"colortbl", Action::destination, 0},
    {"comment", Action::destination, 0},
    {"company", Action::destination, 0},
    {"creatim", Action::destination, 0},
    {"datafield", Action::destination, 0},
    {"datastore", Action::destination, 0},
    {"defchp", Action::destination, 0},
    {"deff", Action::deff, 0},
    {"defpap", Action::destination, 0},
    {"do", Action::destination, 0},
    {"doccomm", Action::destination, 0},
    {"docvar", Action::destination, 0},
    {"dptxbxtext", Action::destination, 0},
    {"ebcend", Action::destination, 0},
    {"ebcstart", Action::destination, 0},
    {"emdash", Action::character, 0x2014},
    {"emspace", Action::character, 0x2003},
    {"endash", Action::character, 0x2013},
    {"enspace", Action::character, 0x2002},
    {"f", Action::font, 0},
    {"factoidname", Action::destination, 0},
    {"falt", Action::destination, 0},
    {"fchars", Action::destination, 0},
    {"fcharset", Action::fcharset, 0},
    {"ffdeftext", Action::destination, 0},
    {"ffentrymcr", Action::destination, 0},
    {"ffexitmcr", Action::destination, 0},
    {"ffformat", Action::destination, 0},
    {"ffhelptext", Action::destination, 0},
    {"ffl", Action::destination, 0},
    {"ffname", Action::destination, 0},
    {"ffstattext", Action::destination, 0},
    {"file", Action::destination, 0},
    {"filetbl", Action::destination, 0},
    {"fldinst", Action::destination, 0},
    {"fldtype", Action::destination, 0},
    {"fname", Action::destination, 0},
    {"fontemb", Action::destination, 0},
    {"fontfile", Action::destination, 0},
    {"fonttbl", Action::font_table, 0},
    {"footer", Action::destination, 0},
    {"footerf", Action::destination, 0},
    {"footerl", Action::destination, 0},
    {"footerr", Action::destination, 0},
    {"footnote", Action::destination, 0},
    {"formfield", Action::destination, 0},
    {"ftncn", Action::destination, 0},
    {"ftnsep", Action::destination, 0},
    {"ftnsepc", Action::destination, 0},
    {"g", Action::destination, 0},
    {"generator", Action::destination, 0},
    {"gridtbl", Action::destination, 0},
    {"header", Action::destination, 0},
    {"headerf", Action::destination, 0},
    {"headerl", Action::destination, 0},
    {"headerr", Action::destination, 0},
    {"hl", Action::destination, 0},
    {"hlfr", Action::destination, 0},
    {"hlinkbase", Action::destination, 0},
    {"hlloc", Action::destination, 0},
    {"hlsrc", Action::destination, 0},
    {"hsv", Action::destination, 0},
    {"htmltag", Action::destination, 0},
    {"info", Action::info, 0},
    {"keycode", Action::destination, 0},
    {"keywords", Action::keywords, 0},
    {"latentstyles", Action::destination, 0},
    {"lchars", Action::destination, 0},
    {"ldblquote", Action::character, 0x201C},
    {"levelnumbers", Action::destination, 0},
    {"leveltext", Action::destination, 0},
    {"lfolevel", Action::destination, 0},
    {"line", Action::par, 0},
    {"linkval", Action::destination, 0},
    {"list", Action::destination, 0},
    {"listlevel", Action::destination, 0},
    {"listname", Action::destination, 0},
    {"listoverride", Action::destination, 0},
    {"listoverridetable", Action::destination, 0},
    {"listpicture", Action::destination, 0},
    {"liststylename", Action::destination, 0},
    {"listtable", Action::destination, 0},
    {"listtext", Action::destination, 0},
    {"lquote", Action::character, 0x2018},
    {"lsdlockedexcept", Action::destination, 0},
    {"mailmerge", Action::destination, 0},
    {"manager", Action::destination, 0},
    {"mhtmltag", Action::destination, 0},
    {"mmathPict", Action::destination, 0},
    {"nesttableprops", Action::destination, 0},
    {"nextfile", Action::destination, 0},
    {"nonesttables", Action::destination, 0},
    {"nonshppict", Action::destination, 0},
    {"objalias", Action::destination, 0},
    {"objclass", Action::destination, 0},
    {"objdata", Action::destination, 0},
    {"object", Action::destination, 0},
    {"objname", Action::destination, 0},
    {"objsect", Action::destination, 0},
    {"objtime", Action::destination, 0},
    {"oldcprops", Action::destination, 0},
    {"oldpprops", Action::destination, 0},
    {"oldsprops", Action::destination, 0},
    {"oldtprops", Action::destination, 0},
    {"oleclsid", Action::destination, 0},
    {"operator", Action::destination, 0},
    {"panose", Action::destination, 0},
    {"par", Action::par, 0},
    {"password", Action::destination, 0},
    {"passwordhash", Action::destination, 0},
    {"pgdsctbl", Action::destination, 0},
    {"pgp", Action::destination, 0},
    {"pgptbl", Action::destination, 0},
    {"picprop", Action::destination, 0},
    {"pict", Action::destination, 0},
    {"plain", Action::plain, 0},
    {"pn", Action::destination, 0},
    {"pnseclvl", Action::destination, 0},
    {"pntext", Action::destination, 0},
    {"pntxta", Action::destination, 0},
    {"pntxtb", Action::destination, 0},
    {"printim", Action::destination, 0},
    {"private", Action::destination, 0},
    {"propname", Action::destination, 0},
    {"protend", Action::destination, 0},
    {"protstart", Action::destination, 0},
    {"protusertbl", Action::destination, 0},
    {"pxe", Action::destination, 0},
    {"qmspace", Action::character, 0x2005},
    {"rdblquote", Action::character, 0x201D},
    {"revtbl", Action::destination, 0},
    {"revtim", Action::destination, 0},
    {"rquote", Action::character, 0x2019},
    {"rtf", Action::document, 0},
    {"rsidtbl", Action::destination, 0},
    {"rxe", Action::destination, 0},
    {"shp", Action::destination, 0},
    {"shpgrp", Action::destination, 0},
    {"shpinst", Action::destination, 0},
    {"shppict", Action::destination, 0},
    {"shprslt", Action::destination, 0},
    {"shptxt", Action::destination, 0},
    {"sn", Action::destination, 0},
    {"sp", Action::destination, 0},
    {"staticval", Action::destination, 0},
    {"stylesheet", Action::destination, 0},
    {"subject", Action::destination, 0},
    {"sv", Action::destination, 0},
    {"svb", Action::destination, 0},
    {"tab", Action::character, 0x0009},
    {"tc", Action::destination, 0},
    {"template", Action::destination, 0},
    {"themedata", Action::destination, 0},
    {"title", Action::destination, 0},
    {"txe", Action::destination, 0},
    {"u", Action::unicode, 0},
    {"uc", Action::uc, 0},
    {"userprops", Action::destination, 0},
    {"wgrffmtfilter", Action::destination, 0},
    {"windowcaption", Action::destination, 0},
    {"writereservation", Action::destination, 0},
    {"writereservhash", Action::destination, 0},
    {"xe", Action::destination, 0},
    {"xform", Action::destination, 0},
    {"xmlattrname", Action::destination, 0},
    {"xmlattrvalue", Action::destination, 0},
    {"xmlclose", Action::destination, 0},
    {"xmlname", Action::destination, 0},
    {"xmlnstbl", Action::destination, 0},
    {"xmlopen", Action::destination, 0},
    {"zwj", Action::character, 0x200D},
    {"zwnj", Action::character, 0x200C},
};

// The first eight letters of a name, one a byte: the table is searched by these and the length,
// so that a lookup compares two numbers where it would compare letter by letter.
constexpr std::uint64_t packed_name(std::string_view name) {
  std::uint64_t packed = 0;
  for (std::size_t i = 0; i < name.size() && i < 8; ++i)
    packed |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * i);
  return packed;
}

// Open addressing over a power-of-two table, built at compile time: a lookup costs one
// multiplication and usually one comparison, which matters for the \par of every line. Each
// slot holds its keyword, so that the lookup reads one place in memory, not two in a row.
// Kept for its figure: with the sixteen-byte scan of plain text below, an undo file of 100,000
// pairs reads in 3.1 ms against 11.5 ms in the plain form (a search of the sorted table and a
// byte at a time), bench/bench_undo_load on a 15-core virtual machine. Where a reader of
// undo files that size no longer matters, the plain form is the simpler one to keep.
constexpr std::size_t kSlotBits = 9;
constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;

constexpr std::size_t first_slot(std::uint64_t packed, std::size_t size) {
  return static_cast<std::size_t>(((packed ^ size) * 0x9E3779B97F4A7C15ULL) >> (64 - kSlotBits));
}

struct Slot {
  std::uint64_t packed = 0;
  Keyword keyword{};  // an empty name for an empty slot
};

constexpr std::array<Slot, kSlots> kSlotOf = [] {
  std::array<Slot, kSlots> slots{};
  for (const Keyword& k : kKeywords) {
    const std::uint64_t packed = packed_name(k.name);
    std::size_t h = first_slot(packed, k.name.size());
    while (!slots[h].keyword.name.empty()) h = (h + 1) & (kSlots - 1);
    slots[h] = {packed, k};
  }
  return slots;
}();

// The keyword of a control word; `packed` is packed_name(name).
const Keyword* find_keyword(std::string_view name, std::uint64_t packed) {
  for (std::size_t h = first_slot(packed, name.size()); !kSlotOf[h].keyword.name.empty();
       h = (h + 1) & (kSlots - 1)) {
    const Keyword& k = kSlotOf[h].keyword;
    if (kSlotOf[h].packed == packed && k.name.size() == name.size() &&
        (name.size() <= 8 || k.name == name))
      return &k;
  }
  return nullptr;
}

enum ByteClass : std::uint8_t { kText, kBackslash, kOpen, kClose, kNewline, kTab, kHigh, kNul };

constexpr std::array<ByteClass, 256> kClass = [] {
  std::array<ByteClass, 256> classes{};
  for (int b = 0; b < 256; ++b) classes[b] = b >= 0x80 ? kHigh : kText;
  classes['\\'] = kBackslash;
  classes['{'] = kOpen;
  classes['}'] = kClose;
  classes['\r'] = kNewline;
  classes['\n'] = kNewline;
  classes['\t'] = kTab;
  classes[0] = kNul;
  return classes;
}();

bool is_alpha(unsigned char b) { return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z'); }
bool is_digit(unsigned char b) { return b >= '0' && b <= '9'; }

constexpr unsigned char kSpace[] = {' '};

// True when one of the keywords is the mark of run order. Word processors write the keywords
// they were given apart by spaces, commas or semicolons.
bool has_run_order_keyword(std::string_view keywords) {
  constexpr std::string_view kMark = "brismont-run-order";
  const auto apart = [](char c) { return c == ' ' || c == ',' || c == ';' || c == '\t'; };
  for (std::size_t at = keywords.find(kMark); at != std::string_view::npos;
       at = keywords.find(kMark, at + 1)) {
    const std::size_t end = at + kMark.size();
    if ((at == 0 || apart(keywords[at - 1])) && (end == keywords.size() || apart(keywords[end])))
      return true;
  }
  return false;
}

// A hex digit as the high and as the low half of a byte; a byte that is no digit gives
// kNoDigit, which sets a bit above the byte either way.
constexpr std::uint16_t kNoDigit = 0x100;

constexpr std::array<std::uint16_t, 256> kHexHigh = [] {
  std::array<std::uint16_t, 256> values{};
  values.fill(kNoDigit);
  for (int d = 0; d < 16; ++d) values["0123456789abcdef"[d]] = static_cast<std::uint16_t>(d << 4);
  for (int d = 10; d < 16; ++d) values["0123456789ABCDEF"[d]] = static_cast<std::uint16_t>(d << 4);
  return values;
}();

constexpr std::array<std::uint16_t, 256> kHexLow = [] {
  std::array<std::uint16_t, 256> values{};
  for (int b = 0; b < 256; ++b) values[b] = kHexHigh[b] == kNoDigit ? kNoDigit : kHexHigh[b] >> 4;
  return values;
}();

constexpr std::array<std::int8_t, 256> kHexValue = [] {
  std::array<std::int8_t, 256> values{};
  values.fill(-1);
  for (int d = 0; d < 10; ++d) values['0' + d] = static_cast<std::int8_t>(d);
  for (int d = 0; d < 6; ++d) {
    values['a' + d] = static_cast<std::int8_t>(10 + d);
    values['A' + d] = static_cast<std::int8_t>(10 + d);
  }
  return values;
}();

// Sixteen bytes, which GCC and Clang keep in one vector register (SSE2, NEON) where the target
// has one.
using Block = unsigned char __attribute__((vector_size(16)));

// How many of the sixteen bytes at p are plain text before the first that is not: a control
// byte, DEL, a byte above 127, a backslash or a brace; 16 when all are.
inline int plain_bytes(const unsigned char* p) {
  Block block;
  std::memcpy(&block, p, sizeof block);
  const auto marks = (block - 0x20 >= 0x5F) | (block == '\\') | (block == '{') | (block == '}');
  std::uint64_t halves[2];
  static_assert(sizeof marks == sizeof halves);
  std::memcpy(halves, &marks, sizeof halves);
  // Each marked byte is 0xFF: the first one in memory order.
  auto first = [](std::uint64_t half) {
    if constexpr (std::endian::native == std::endian::little) return std::countr_zero(half) / 8;
    return std::countl_zero(half) / 8;
  };
  if (halves[0] != 0) return first(halves[0]);
  if (halves[1] != 0) return 8 + first(halves[1]);
  return 16;
}

// The UTF-8 bytes of the character of one byte (three at most; none for a byte that leads a
// longer character, or whose character lies beyond the BMP, which take the slower way).
struct Utf8Char {
  char bytes[3];
  std::uint8_t size;
};
static_assert(sizeof(Utf8Char) == 4, "written whole, the room after a character has slack");

// A line that only an undo file's first line can be: an absolute folder ending with its
// separator ("/photos/", or "C:\\photos\\" of the old program's files). A row names a file, so it
// never ends with a separator: such a line after the first starts another undo file joined on.
bool is_folder_line(std::string_view line) {
  if (!line.ends_with('/') && !line.ends_with('\\')) return false;
  const bool drive = line.size() > 2 && ((line[0] >= 'A' && line[0] <= 'Z') ||
                                         (line[0] >= 'a' && line[0] <= 'z')) &&
                     line[1] == ':' && (line[2] == '\\' || line[2] == '/');
  return line.starts_with('/') || drive;
}

// True when a line from `from` on starts another undo file: a folder line, or an RTF document's
// start read as plain text.
bool starts_another_file(const PackedLines& lines, std::size_t from) {
  for (std::size_t i = from; i < lines.size(); ++i)
    if (is_folder_line(lines[i]) || lines[i].starts_with("{\\rtf")) return true;
  return false;
}

class RtfReader {
 public:
  explicit RtfReader(std::string_view bytes)
      : p_(reinterpret_cast<const unsigned char*>(bytes.data())), end_(p_ + bytes.size()) {
    // The text is mostly the document's bytes less its markup: room for as many bytes as the
    // document has is seldom outgrown, and the pages of it never written are never taken.
    lines_.reserve(0, bytes.size());
  }

  PackedLines run() {
    while (p_ < end_) {
      const unsigned char b = *p_;
      // Text and control words alternate all through a document: two branches that predict
      // better than the jump of the switch.
      if (b == '\\') {
        ++p_;
        control();
        continue;
      }
      const ByteClass kind = kClass[b];
      if (kind == kText && state_.dest == Dest::text && skip_ == 0 && pending_size_ == 0) {
        plain_text();
        continue;
      }
      switch (kind) {
        case kText:
          if (state_.dest != Dest::text) {
            const unsigned char* const run = p_;
            while (p_ < end_ && kClass[*p_] == kText) ++p_;
            if (state_.dest == Dest::keywords) keep_keywords(run, p_);
          } else {
            ++p_;
            text_byte(b);
          }
          break;
        case kHigh:
          ++p_;
          text_byte(b);
          break;
        case kBackslash: break;  // read above
        case kOpen:
          ++p_;
          open_group();
          break;
        case kClose:
          ++p_;
          if (close_group()) {
            after_document_ = p_;
            p_ = end_;
          }
          break;
        case kTab:
          ++p_;
          character('\t');
          break;
        case kNewline:
        case kNul: ++p_; break;
      }
    }
    flush_pending();
    if (has_run_order_keyword(keywords_)) run_order_ = true;
    // An undo file of ours cut off before its outer group closed (a run killed while it wrote a
    // record) may end in the first bytes of a name: that line is left out, never read as a
    // shorter name. Other documents keep their last text, as a rich edit control does.
    if (run_order_ && after_document_ == nullptr) {
      lines_.drop_open_line();
    } else if (!lines_.open_line_empty()) {
      lines_.end_line();
    }
    lines_.shrink_to_fit();  // a document mostly of markup, pictures say, leaves much room unused
    return std::move(lines_);
  }

  /// True when the document carried the mark of pairs in run order.
  bool run_order() const { return run_order_; }

  /// True when a second document starts inside this one, or after its outer group closed:
  /// documents joined end to end.
  bool second_document() const {
    if (second_document_) return true;
    if (after_document_ == nullptr) return false;
    const std::string_view rest(reinterpret_cast<const char*>(after_document_),
                                static_cast<std::size_t>(end_ - after_document_));
    // A plain-text undo file joined on comes after the outer group, where nothing is read.
    return rest.find("{\\rtf") != std::string_view::npos ||
           starts_another_file(read_list_lines(rest), 0);
  }

 private:
  // A run of plain text bytes, copied into the line sixteen at a time through room reserved per
  // chunk of input; it ends at the first byte that is not plain text.
  void plain_text() {
    constexpr std::ptrdiff_t kChunk = 4096;
    flush_pending();
    const unsigned char* p = p_;
    for (;;) {
      const unsigned char* const stop = p + std::min(end_ - p, kChunk);
      char* out = lines_.room(kChunk + sizeof(Block));
      char* const out_start = out;
      while (p < stop) {
        // Sixteen bytes are copied even where fewer are plain: the room has slack for it.
        while (stop - p >= 16) {
          std::memcpy(out, p, 16);
          const int plain = plain_bytes(p);
          p += plain;
          out += plain;
          if (plain < 16) break;
        }
        // Control bytes are marked, yet they are text all the same.
        if (p < stop && kClass[*p] == kText) {
          *out++ = static_cast<char>(*p++);
          continue;
        }
        break;
      }
      lines_.commit(static_cast<std::size_t>(out - out_start));
      if (p != stop || p == end_) break;
    }
    p_ = p;
  }

  // A control word or control symbol; the backslash is read.
  // The word is read through a local pointer: the member would be stored back at every letter.
  // Inlined, the registers of the main loop stay as they are for the control word of each line.
  [[gnu::always_inline]] void control() {
    const unsigned char* p = p_;
    if (p == end_) return;
    const unsigned char c = *p;
    if (!is_alpha(c)) {
      p_ = p + 1;
      symbol(c);
      return;
    }
    const unsigned char* const name = p;
    do ++p;
    while (p < end_ && is_alpha(*p));
    const std::string_view word(reinterpret_cast<const char*>(name),
                                static_cast<std::size_t>(p - name));
    // Where eight bytes are at hand, one load holds the packed name.
    std::uint64_t packed;
    if (std::endian::native == std::endian::little && end_ - name >= 8) {
      std::memcpy(&packed, name, 8);
      if (word.size() < 8) packed &= (std::uint64_t{1} << (8 * word.size())) - 1;
    } else {
      packed = packed_name(word);
    }
    bool has_param = false;
    std::int64_t param = 0;
    if (p < end_ && (is_digit(*p) || (*p == '-' && p + 1 < end_ && is_digit(p[1])))) {
      has_param = true;
      const bool negative = *p == '-';
      if (negative) ++p;
      // Parameters of any length saturate instead of overflowing.
      while (p < end_ && is_digit(*p)) {
        if (param < kParamLimit) param = param * 10 + (*p - '0');
        ++p;
      }
      param = std::min(param, kParamLimit);
      if (negative) param = -param;
    }
    if (p < end_ && *p == ' ') ++p;
    p_ = p;
    keyword(find_keyword(word, packed), has_param, static_cast<int>(param));
  }

  void keyword(const Keyword* k, bool has_param, int param) {
    if (k == nullptr) {
      if (skip_ > 0) --skip_;
      return;
    }
    if (k->action == Action::bin) {
      // The data is skipped even where the keyword itself is a skipped fallback character.
      const auto count = static_cast<std::size_t>(std::max(param, 0));
      p_ += std::min(count, static_cast<std::size_t>(end_ - p_));
      if (skip_ > 0) --skip_;
      return;
    }
    if (skip_ > 0) {
      --skip_;
      return;
    }
    switch (k->action) {
      case Action::par:
        if (state_.dest == Dest::text) end_line();
        // Line breaks of the file are no text: those writers put after the mark go at once.
        {
          const unsigned char* p = p_;
          while (p < end_ && (*p == '\r' || *p == '\n')) ++p;
          p_ = p;
        }
        break;
      case Action::character: character(k->c); break;
      case Action::unicode:
        if (state_.dest == Dest::text && has_param) {
          unicode(param);
          skip_ = state_.uc;
        }
        break;
      case Action::uc: state_.uc = has_param ? std::max(param, 0) : 1; break;
      case Action::font:
        if (state_.dest == Dest::font_table) {
          defining_font_ = param;
        } else if (state_.dest == Dest::text) {
          state_.font = param;
        }
        break;
      case Action::fcharset:
        if (state_.dest == Dest::font_table && defining_font_ >= 0) {
          fonts_[defining_font_] = param;
          page_ = nullptr;
        }
        break;
      case Action::deff:
        deff_ = param;
        page_ = nullptr;
        break;
      case Action::ansicpg:
        ansicpg_ = param > 0 ? static_cast<unsigned>(param) : 0;
        page_ = nullptr;
        break;
      case Action::plain: state_.font = -1; break;
      case Action::font_table:
        if (state_.dest == Dest::text) {
          state_.dest = Dest::font_table;
          defining_font_ = -1;
        }
        break;
      case Action::destination: state_.dest = Dest::skip; break;
      case Action::run_order: run_order_ = true; break;
      case Action::info: state_.dest = state_.dest == Dest::text ? Dest::info : Dest::skip; break;
      case Action::keywords:
        if (state_.dest == Dest::info) {
          state_.dest = Dest::keywords;
          keep_keywords(kSpace, kSpace + 1);  // keeps the words of two groups apart
        } else {
          state_.dest = Dest::skip;
        }
        break;
      case Action::document:
        // The outer group is the document's own; a document in a group of its text is another
        // file's, whose lines would follow this one's.
        if (state_.dest == Dest::text && stack_.size() + overflow_ > 1) second_document_ = true;
        break;
      case Action::bin: break;
    }
  }

  void symbol(unsigned char c) {
    if (c == '\'') {
      hex();
      return;
    }
    if (skip_ > 0) {
      --skip_;
      return;
    }
    switch (c) {
      case '\\':
      case '{':
      case '}':
        // Escaped, each may be the trail byte of a double-byte character.
        if (state_.dest == Dest::text) decode_byte(c);
        break;
      case '\t': character(c); break;
      case '~': character(0x00A0); break;
      case '-': character(0x00AD); break;
      case '_': character(0x2011); break;
      case '\r':
      case '\n':
        if (state_.dest == Dest::text) end_line();
        break;
      case '*': state_.dest = Dest::skip; break;
      default: break;
    }
  }

  // The hex digits of a \'xx, read up to two. Escapes come in runs, one per letter of a word:
  // while each gives one character of the code page, the run is copied into the line here,
  // through locals that no write into the line can alias. When no character waits for more
  // bytes, the run starts with the first escape.
  void hex() {
    if (skip_ == 0 && state_.dest == Dest::text && pending_size_ == 0 && high_ == 0) {
      const unsigned char* const escape = p_ - 2;
      const unsigned char* const stop = copy_escapes(escape);
      if (stop != escape) {
        p_ = stop;
        return;
      }
    }
    for (;;) {
      int value = 0;
      int digits = 0;
      while (digits < 2 && p_ < end_) {
        const int v = kHexValue[*p_];
        if (v < 0) break;
        value = value * 16 + v;
        ++digits;
        ++p_;
      }
      if (skip_ > 0) {
        --skip_;
        return;
      }
      if (digits == 0 || state_.dest != Dest::text) return;
      decode_byte(static_cast<unsigned char>(value));
      if (pending_size_ == 0 && high_ == 0) p_ = copy_escapes(p_);
      if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != '\'') return;
      p_ += 2;
    }
  }

  // The escapes from p on that each give one character of the current code page; returns where
  // they end.
  const unsigned char* copy_escapes(const unsigned char* p) {
    constexpr std::size_t kRun = 1024;
    const Utf8Char* const utf8 = utf8_of_bytes();
    const std::size_t room = std::min(static_cast<std::size_t>(end_ - p) / 4, kRun);
    char* const start = lines_.room(room * 3 + sizeof(Utf8Char));
    char* out = start;
    for (const unsigned char* const stop = p + room * 4; p < stop && std::memcmp(p, "\\'", 2) == 0;
         p += 4) {
      // An escape whose digits are not two has no character in the table: it ends the run.
      const Utf8Char& c = utf8[kHexHigh[p[2]] | kHexLow[p[3]]];
      if (c.size == 0) break;
      std::memcpy(out, &c, sizeof c);
      out += c.size;
    }
    lines_.commit(static_cast<std::size_t>(out - start));
    return p;
  }

  // A byte of text outside the escapes: a raw byte above 127.
  void text_byte(unsigned char b) {
    if (skip_ > 0) {
      --skip_;
    } else if (state_.dest == Dest::text) {
      decode_byte(b);
    }
  }

  // A byte of text in the current code page. A lead byte waits for the bytes after it, which
  // come as escapes or as plain text; bytes that make no character give U+FFFD for the first,
  // and the rest are read again.
  [[gnu::always_inline]] void decode_byte(unsigned char b) {
    if (pending_size_ == 0 && high_ == 0) {
      // Most bytes are one character of the code page: its UTF-8 is at hand.
      const Utf8Char& c = utf8_of_bytes()[b];
      if (c.size != 0) {
        std::memcpy(lines_.room(sizeof c), &c, sizeof c);
        lines_.commit(c.size);
        return;
      }
    }
    decode_byte_slowly(b);
  }

  [[gnu::noinline]] void decode_byte_slowly(unsigned char b) {
    if (pending_size_ == 0) {
      if (b < 0x80) {
        emit(b);
        return;
      }
      CodePage& page = current_page();
      const char32_t c = page.byte(b);
      if (c != CodePage::kLeadByte) {
        emit(c);
        return;
      }
      flush_pending();
      pending_page_ = &page;
      pending_[pending_size_++] = b;
      return;
    }
    pending_[pending_size_++] = b;
    const auto c = pending_page_->sequence(
        std::string_view(reinterpret_cast<const char*>(pending_.data()), pending_size_));
    if (c == CodePage::kLeadByte) return;
    const std::size_t size = std::exchange(pending_size_, 0);
    if (c) {
      put(*c);
      return;
    }
    put(0xFFFD);
    const auto rest = pending_;
    for (std::size_t i = 1; i < size; ++i) decode_byte(rest[i]);
  }

  void unicode(std::int64_t n) {
    if (n < 0) n += 65536;
    if (n < 0 || n > 0x10FFFF) n = 0xFFFD;
    const auto c = static_cast<char32_t>(n);
    if (c >= 0xD800 && c <= 0xDBFF) {
      flush_pending();
      high_ = c;
      return;
    }
    if (c >= 0xDC00 && c <= 0xDFFF && high_ != 0) {
      put(0x10000 + ((high_ - 0xD800) << 10) + (c - 0xDC00));
      high_ = 0;
      return;
    }
    emit(c);
  }

  void character(char32_t c) {
    if (skip_ > 0) {
      --skip_;
      return;
    }
    if (state_.dest == Dest::text) emit(c);
  }

  void emit(char32_t c) {
    flush_pending();
    put(c);
  }

  // A high surrogate without its low half, or the start of a character of more bytes without
  // the rest, reads as U+FFFD.
  void flush_pending() {
    if (high_ != 0 || pending_size_ > 0) {
      put(0xFFFD);
      high_ = 0;
      pending_size_ = 0;
    }
  }

  void end_line() {
    flush_pending();
    lines_.end_line();
  }

  // One character of the text, as UTF-8.
  void put(char32_t c) {
    char* const out = lines_.room(4);
    if (c < 0x80) {
      *out = static_cast<char>(c);
      lines_.commit(1);
    } else {
      lines_.commit(encode_utf8(c, out));
    }
  }

  void open_group() {
    skip_ = 0;
    if (stack_.size() < kMaxStoredDepth) {
      stack_.push_back(state_);
    } else {
      ++overflow_;
    }
    if (state_.dest == Dest::font_table) defining_font_ = -1;
  }

  // True when the brace closed the outer group.
  bool close_group() {
    skip_ = 0;
    if (overflow_ > 0) {
      --overflow_;
      return false;
    }
    if (stack_.empty()) return false;
    state_ = stack_.back();
    stack_.pop_back();
    return stack_.empty();
  }

  // The UTF-8 of every byte in the current code page.
  const Utf8Char* utf8_of_bytes() {
    const CodePage& page = current_page();
    if (&page != utf8_page_) {
      for (int b = 0; b < 0x80; ++b) utf8_[b] = {{static_cast<char>(b), 0, 0}, 1};
      for (int b = 0x80; b < 0x100; ++b) {
        Utf8Char& c = utf8_[b];
        c = {};
        const char32_t character = page.byte(static_cast<unsigned char>(b));
        if (character <= 0xFFFF)
          c.size = static_cast<std::uint8_t>(encode_utf8(character, c.bytes));
      }
      utf8_page_ = &page;
    }
    return utf8_.data();
  }

  CodePage& current_page() {
    const int font = state_.font >= 0 ? state_.font : deff_;
    if (page_ == nullptr || font != page_font_) {
      unsigned code_page = 0;
      if (font >= 0) {
        const auto it = fonts_.find(font);
        if (it != fonts_.end()) code_page = code_page_of_charset(it->second).value_or(0);
      }
      if (code_page == 0) code_page = ansicpg_ != 0 ? ansicpg_ : 1252;
      page_ = &pages_.get(code_page);
      page_font_ = font;
    }
    return *page_;
  }

  // Keeps the plain text of the keywords, up to a bound: a mark stands among the first words.
  void keep_keywords(const unsigned char* from, const unsigned char* to) {
    constexpr std::size_t kKept = 4096;
    if (keywords_.size() >= kKept) return;
    keywords_.append(reinterpret_cast<const char*>(from),
                     std::min(static_cast<std::size_t>(to - from), kKept - keywords_.size()));
  }

  const unsigned char* p_;
  const unsigned char* const end_;
  const unsigned char* after_document_ = nullptr;  // the first byte after the outer group
  bool second_document_ = false;
  std::string keywords_;  // the words of the document information's keywords
  PackedLines lines_;     // the lines read, and the open one being read
  std::vector<Group> stack_;
  std::size_t overflow_ = 0;
  Group state_;
  bool run_order_ = false;
  int skip_ = 0;       // fallback characters of the last \uN still to skip
  char32_t high_ = 0;  // a high surrogate waiting for its low half
  std::array<unsigned char, CodePage::kMaxSequence> pending_{};  // a character's first bytes
  std::size_t pending_size_ = 0;
  CodePage* pending_page_ = nullptr;    // the code page of the pending bytes
  std::unordered_map<int, int> fonts_;  // font number -> \fcharset
  int defining_font_ = -1;
  int deff_ = -1;
  unsigned ansicpg_ = 0;
  CodePages pages_;
  CodePage* page_ = nullptr;  // code page of page_font_, null when to be looked up
  int page_font_ = -1;
  std::array<Utf8Char, 2 * kNoDigit> utf8_{};  // none from kNoDigit on
  const CodePage* utf8_page_ = nullptr;        // the code page utf8_ was built from
};

}  // namespace

PackedLines read_rtf(std::string_view bytes) { return RtfReader(bytes).run(); }

UndoText read_undo_file(std::string_view bytes) {
  UndoText text;
  if (!bytes.starts_with("{\\rtf")) {
    text.lines = read_list_lines(bytes);
    text.second_document = starts_another_file(text.lines, 1);
    return text;
  }
  RtfReader reader(bytes);
  text.lines = reader.run();
  text.run_order = reader.run_order();
  // Inside a document a plain-text file's line breaks are no paragraphs: its folder line cannot
  // stand as a line of its own there, and a row of this program's own file may look like one.
  text.second_document = reader.second_document();
  return text;
}

PackedLines read_undo_text(std::string_view bytes) { return read_undo_file(bytes).lines; }

}  // namespace brismont
