// SPDX-License-Identifier: MIT
#include "core/result_lists.hpp"

#include <algorithm>
#include <limits>

#include "core/case_fold.hpp"
#include "core/error.hpp"

#include <cerrno>

namespace brismont {

// Sorts system error numbers into reason kinds, words them in English, and collects rows with
// their reasons. Adding a row only appends it and marks the list unsorted; the next read sorts it
// in place, so a long series of adds costs one sort. Sizes do not depend on order, so the totals
// are taken without sorting.
ReasonKind reason_kind_of(int error_number) {
  switch (error_number) {
    case EEXIST:
    case ENOTEMPTY: return ReasonKind::name_taken;
    case EACCES:
    case EPERM:
    case EROFS: return ReasonKind::permission_denied;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return ReasonKind::no_space;
    case EXDEV: return ReasonKind::other_file_system;
    default: return ReasonKind::system_error;
  }
}

namespace {
// The words around the detail in the English texts of the kinds that name one.
constexpr std::string_view kForbiddenBefore = "this file system does not allow '";
constexpr std::string_view kForbiddenAfter = "' in a name";
constexpr std::string_view kHalfwayBefore =
    "the change of letter case stopped halfway: the file is now ";
}  // namespace

std::string reason_text(ReasonKind kind, int error_number, const std::string& detail) {
  const auto because = [&] {
    return error_number != 0 ? error_text(error_number) : std::string("unknown");
  };
  // A refusal foreseen from the name alone has no system text to follow it.
  const auto then_because = [&](std::string words) {
    return error_number != 0 ? words + ": " + error_text(error_number) : words;
  };
  switch (kind) {
    case ReasonKind::none: return {};
    case ReasonKind::empty_target: return "empty target";
    case ReasonKind::name_taken: return "name taken";
    case ReasonKind::source_is_folder: return "not found under the new name";
    case ReasonKind::not_put_back:
      return "a folder took the file's place and cannot be put back: " + because();
    case ReasonKind::undo_file: return "the undo file of this run";
    case ReasonKind::undo_not_written: return "undo file cannot be written: " + because();
    case ReasonKind::forbidden_character:
      return then_because(std::string(kForbiddenBefore) + detail + std::string(kForbiddenAfter));
    case ReasonKind::trailing_dot_or_space:
      return then_because("this file system does not allow a name to end with a dot or a space");
    case ReasonKind::name_too_long:
      return then_because("the new name is too long for this file system");
    case ReasonKind::not_unicode:
      return then_because("this file system keeps only names in UTF-8, which this one is not");
    case ReasonKind::left_under_free_name:
      return std::string(kHalfwayBefore) + detail + ": " + because();
    case ReasonKind::unknown: return "unknown before the run";
    case ReasonKind::permission_denied:
    case ReasonKind::no_space:
    case ReasonKind::other_file_system:
    case ReasonKind::system_error: return because();
  }
  return because();
}

std::string reason_detail(ReasonKind kind, const std::string& reason) {
  const std::string_view text(reason);
  if (kind == ReasonKind::forbidden_character && text.starts_with(kForbiddenBefore)) {
    const std::string_view rest = text.substr(kForbiddenBefore.size());
    // The character stands right before the closing words; it may be a quote itself.
    const std::size_t end = rest.rfind(kForbiddenAfter);
    if (end != std::string_view::npos) return std::string(rest.substr(0, end));
  }
  if (kind == ReasonKind::left_under_free_name && text.starts_with(kHalfwayBefore)) {
    const std::string_view rest = text.substr(kHalfwayBefore.size());
    // The system's text after it holds no colon of its own.
    const std::size_t end = rest.rfind(": ");
    return std::string(rest.substr(0, end));
  }
  return {};
}

// The bytes of the rows of a run's lists, in blocks that never move. A record is the row's
// length (doubled, plus one when a reason follows) as a varint, its bytes, and for a reason its
// kind, error number and text. Blocks are numbered by the kBlock bytes they hold (one larger than
// that takes several numbers), and a place is the block's number times kBlock plus the record's
// offset: below 2^32 for the first 4 GiB of rows.
class RowStore {
 public:
  struct Record {
    std::string_view row;
    bool has_reason = false;
    ReasonKind kind = ReasonKind::none;
    int error_number = 0;
    std::string_view reason;
  };

  // A row without a reason right after the same one (added to another list) is kept once.
  std::uint64_t add(std::string_view row, ReasonKind kind, int error_number,
                    std::string_view reason) {
    const bool has_reason = kind != ReasonKind::none || error_number != 0 || !reason.empty();
    if (!has_reason && last_plain_ && last_row_ == row) return last_;
    const std::size_t need = 4 * 10 + row.size() + reason.size();  // four varints at most
    if (blocks_.empty() || size_ - used_ < need) {
      const std::size_t numbers = (need + kBlock - 1) / kBlock;
      size_ = numbers * kBlock;
      owned_.push_back(std::make_unique<char[]>(size_));
      first_ = blocks_.size();
      for (std::size_t n = 0; n < numbers; ++n) blocks_.push_back(owned_.back().get() + n * kBlock);
      used_ = 0;
    }
    char* const start = blocks_[first_] + used_;
    char* at = start;
    at = put(at, (std::uint64_t{row.size()} << 1) | (has_reason ? 1 : 0));
    at = std::copy(row.begin(), row.end(), at);
    const std::string_view stored(at - row.size(), row.size());
    if (has_reason) {
      at = put(at, static_cast<std::uint64_t>(kind));
      at = put(at, static_cast<std::uint32_t>(error_number));
      at = put(at, reason.size());
      at = std::copy(reason.begin(), reason.end(), at);
    }
    last_ = std::uint64_t{first_} * kBlock + used_;
    used_ += static_cast<std::size_t>(at - start);
    last_plain_ = !has_reason;
    last_row_ = stored;
    return last_;
  }

  Record get(std::uint64_t place) const {
    const char* at = blocks_[place / kBlock] + place % kBlock;
    Record r;
    const std::uint64_t head = take(at);
    r.row = {at, static_cast<std::size_t>(head >> 1)};
    at += r.row.size();
    r.has_reason = (head & 1) != 0;
    if (r.has_reason) {
      r.kind = static_cast<ReasonKind>(take(at));
      r.error_number = static_cast<int>(static_cast<std::uint32_t>(take(at)));
      const auto length = static_cast<std::size_t>(take(at));
      r.reason = {at, length};
    }
    return r;
  }

  std::string_view row(std::uint64_t place) const { return get(place).row; }

 private:
  static constexpr std::size_t kBlock = std::size_t{1} << 18;
  static char* put(char* at, std::uint64_t v) {
    for (; v >= 0x80; v >>= 7) *at++ = static_cast<char>(v | 0x80);
    *at++ = static_cast<char>(v);
    return at;
  }
  static std::uint64_t take(const char*& at) {
    std::uint64_t v = 0;
    for (int shift = 0;; shift += 7) {
      const auto byte = static_cast<unsigned char>(*at++);
      v |= std::uint64_t{byte & 0x7fu} << shift;
      if (byte < 0x80) return v;
    }
  }

  std::vector<std::unique_ptr<char[]>> owned_;
  std::vector<char*> blocks_;  // by number: where the block of each number begins
  std::size_t first_ = 0;      // the number of the last block
  std::size_t size_ = 0;       // of the last block
  std::size_t used_ = 0;       // of the last block
  std::uint64_t last_ = 0;
  bool last_plain_ = false;
  std::string_view last_row_;
};

SortedRows::SortedRows() : store_(std::make_shared<RowStore>()) {}

void SortedRows::add_place(std::uint64_t place) {
  if (!wide_ && place > std::numeric_limits<std::uint32_t>::max()) {
    wide_items_.assign(items_.begin(), items_.end());
    items_ = {};
    wide_ = true;
  }
  wide_ ? wide_items_.push_back(place) : items_.push_back(static_cast<std::uint32_t>(place));
  sorted_ = false;
}

std::uint64_t SortedRows::place(std::size_t i) const {
  return wide_ ? wide_items_.at(i) : items_.at(i);
}

void SortedRows::add(std::string_view row, std::string reason) {
  add_place(store_->add(row, ReasonKind::none, 0, reason));
}

void SortedRows::add(std::string_view row, ReasonKind kind, int error_number,
                     const std::string& detail) {
  add_place(store_->add(row, kind, error_number, reason_text(kind, error_number, detail)));
}

void SortedRows::clear() {
  items_.clear();
  wide_items_ = {};
  wide_ = false;
  sorted_ = true;
}

void SortedRows::sort() const {
  if (sorted_) return;
  const auto in_order = [this](auto& items) {
    const auto less = [this](std::uint64_t a, std::uint64_t b) {
      return less_ignoring_case(store_->row(a), store_->row(b));
    };
    // Rows picked in the chooser arrive in its order, which is this one: one pass then suffices.
    if (!std::is_sorted(items.begin(), items.end(), less))
      std::stable_sort(items.begin(), items.end(), less);
  };
  wide_ ? in_order(wide_items_) : in_order(items_);
  sorted_ = true;
}

SortedRows::Entries SortedRows::entries() const {
  sort();
  return Entries(this);
}

std::string_view SortedRows::row(std::size_t i) const {
  sort();
  return store_->row(place(i));
}

SortedRows::Entry SortedRows::entry(std::size_t i) const {
  sort();
  const RowStore::Record r = store_->get(place(i));
  return {std::string(r.row), std::string(r.reason), r.kind, r.error_number};
}

std::vector<std::string> SortedRows::rows() const {
  sort();
  std::vector<std::string> out;
  out.reserve(size());
  for (std::size_t i = 0; i < size(); ++i) out.emplace_back(store_->row(place(i)));
  return out;
}

ResultLists::ResultLists() {
  for (SortedRows* list : {&handled, &renamed, &not_found, &cannot_rename})
    list->store_ = handled.store_;
}

void ResultLists::clear_lists() {
  // A new store: the rows of the run before are given back once nothing else holds them.
  const auto store = std::make_shared<RowStore>();
  for (SortedRows* list : {&handled, &renamed, &not_found, &cannot_rename}) {
    list->clear();
    list->items_.shrink_to_fit();
    list->store_ = store;
  }
}

// Call after the last add: rows added later are not counted.
void ResultLists::set_totals() {
  handled_total = handled.size();
  renamed_total = renamed.size();
  not_found_total = not_found.size();
  cannot_rename_total = cannot_rename.size();
}

}  // namespace brismont
