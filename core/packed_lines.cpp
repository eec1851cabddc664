// SPDX-License-Identifier: MIT
#include "core/packed_lines.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace brismont {

namespace {

// Replaced texts are given back once they are more than half the buffer and worth a copy.
constexpr std::size_t kCompactFrom = 64 * 1024;

}  // namespace

PackedLines::PackedLines(std::initializer_list<std::string_view> lines) {
  std::size_t bytes = 0;
  for (const std::string_view line : lines) bytes += line.size();
  reserve(lines.size(), bytes);
  for (const std::string_view line : lines) push_back(line);
}

PackedLines::PackedLines(const std::vector<std::string>& lines) {
  std::size_t bytes = 0;
  for (const std::string& line : lines) bytes += line.size();
  reserve(lines.size(), bytes);
  for (const std::string& line : lines) push_back(line);
}

// Copies line by line instead of taking the whole buffer, so replaced and erased texts stay behind
// and the copy starts with no unused bytes.
PackedLines::PackedLines(const PackedLines& other) {
  reserve(other.size(), other.size_ - other.unused_);
  for (const std::string_view line : other) push_back(line);
}

PackedLines& PackedLines::operator=(const PackedLines& other) {
  // The copy is complete before it is moved in, so a failed allocation leaves this list as it was.
  if (this != &other) *this = PackedLines(other);
  return *this;
}

// The spans hold offsets, not pointers, so they stay right in the new owner; zeroed counters leave
// the other a usable empty list.
PackedLines::PackedLines(PackedLines&& other) noexcept
    : data_(std::move(other.data_)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      open_(std::exchange(other.open_, 0)),
      unused_(std::exchange(other.unused_, 0)),
      spans_(std::move(other.spans_)) {
  other.spans_.clear();
}

PackedLines& PackedLines::operator=(PackedLines&& other) noexcept {
  if (this != &other) {
    data_ = std::move(other.data_);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    open_ = std::exchange(other.open_, 0);
    unused_ = std::exchange(other.unused_, 0);
    spans_ = std::move(other.spans_);
    other.spans_.clear();
  }
  return *this;
}

std::string_view PackedLines::at(std::size_t i) const {
  if (i >= spans_.size()) throw std::out_of_range("PackedLines::at");
  return (*this)[i];
}

void PackedLines::push_back(std::string_view line) {
  if (!line.empty() && line.data() >= data_.get() && line.data() < data_.get() + capacity_) {
    // A line of this list: growing the buffer would move it from under the copy.
    push_back(std::string(line));
    return;
  }
  // An empty line copies nothing but still gets its span below.
  if (!line.empty()) std::memcpy(room(line.size()), line.data(), line.size());
  commit(line.size());
  end_line();
}

void PackedLines::replace(std::size_t i, std::string_view line) {
  Span& span = spans_.at(i);
  if (line.size() <= span.size) {
    // The new text may be a piece of this same buffer and overlap its destination, hence memmove.
    if (!line.empty()) std::memmove(data_.get() + span.begin, line.data(), line.size());
    // Putting 4 bytes over 10 makes 6 unused; the span does not grow back, so a later text of 10
    // goes to the end.
    unused_ += span.size - line.size();
    span.size = line.size();
    return;
  }
  // A longer text from this buffer is copied out first, as room() may free the bytes it points at.
  if (line.data() >= data_.get() && line.data() < data_.get() + capacity_) {
    replace(i, std::string(line));
    return;
  }
  const std::size_t begin = size_;
  std::memcpy(room(line.size()), line.data(), line.size());
  commit(line.size());
  // Without this the next line added would start at the replacement and include its text.
  open_ = size_;
  unused_ += span.size;
  span = {begin, line.size()};
  // With 200,000 bytes in use, 110,000 unused ones lead to a compaction, 90,000 do not.
  if (unused_ > kCompactFrom && unused_ > (size_ - unused_)) compact();
}

// Only the span goes; the text stays in the buffer, counted as unused. A bad index throws before
// anything changes.
void PackedLines::erase(std::size_t i) {
  unused_ += spans_.at(i).size;
  spans_.erase(spans_.begin() + static_cast<std::ptrdiff_t>(i));
}

void PackedLines::clear() { *this = PackedLines(); }

void PackedLines::reserve(std::size_t lines, std::size_t bytes) {
  spans_.reserve(lines);
  if (capacity_ - size_ < bytes) reallocate(size_ + bytes);
}

void PackedLines::shrink_to_fit() {
  if (spans_.capacity() > 2 * spans_.size()) spans_.shrink_to_fit();
  // With 400 bytes in use a capacity of 1000 is cut to 400; with 600 in use it stays.
  if (capacity_ > 2 * size_) reallocate(size_);
}

// Doubling keeps repeated additions cheap; the sum serves an empty buffer or one large line.
void PackedLines::grow(std::size_t more) { reallocate(std::max(capacity_ * 2, size_ + more)); }

void PackedLines::reallocate(std::size_t capacity) {
  // Not std::make_unique: it would zero every byte before the copy overwrites them.
  std::unique_ptr<char[]> data(capacity == 0 ? nullptr : new char[capacity]);
  if (size_ != 0) std::memcpy(data.get(), data_.get(), size_);
  data_ = std::move(data);
  capacity_ = capacity;
}

// Needs a second buffer: replacements and swaps leave the spans out of buffer order, so moving
// texts down in place could overwrite one not yet moved. No line may be open, as only closed ones
// are copied.
void PackedLines::compact() {
  std::unique_ptr<char[]> data(new char[size_ - unused_]);
  std::size_t at = 0;
  for (Span& span : spans_) {
    std::memcpy(data.get() + at, data_.get() + span.begin, span.size);
    span.begin = at;
    at += span.size;
  }
  data_ = std::move(data);
  size_ = open_ = capacity_ = at;
  unused_ = 0;
}

std::vector<std::string> PackedLines::to_strings() const {
  return std::vector<std::string>(begin(), end());
}

// Compares the texts in order, so differing buffer layouts or unused bytes do not matter.
bool operator==(const PackedLines& a, const PackedLines& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

bool operator==(const PackedLines& a, const std::vector<std::string>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace brismont
