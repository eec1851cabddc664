// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace brismont {

/// A list of lines of bytes kept in one buffer. A folder of 100,000 files gives 200,000 rows of
/// some twenty bytes: one allocation per row would cost more than reading them, and twice their
/// size in memory.
class PackedLines {
 public:
  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;

    const_iterator() = default;
    std::string_view operator*() const { return (*lines_)[i_]; }
    std::string_view operator[](difference_type n) const { return (*lines_)[i_ + n]; }
    const_iterator& operator++() { return ++i_, *this; }
    const_iterator operator++(int) { return {lines_, i_++}; }
    const_iterator& operator--() { return --i_, *this; }
    const_iterator operator--(int) { return {lines_, i_--}; }
    const_iterator& operator+=(difference_type n) { return i_ += n, *this; }
    const_iterator& operator-=(difference_type n) { return i_ -= n, *this; }
    friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
    friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
    friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const_iterator a, const_iterator b) {
      return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
    }
    friend bool operator==(const_iterator a, const_iterator b) { return a.i_ == b.i_; }
    friend auto operator<=>(const_iterator a, const_iterator b) { return a.i_ <=> b.i_; }

   private:
    friend class PackedLines;
    const_iterator(const PackedLines* lines, std::size_t i) : lines_(lines), i_(i) {}
    const PackedLines* lines_ = nullptr;
    std::size_t i_ = 0;
  };
  using iterator = const_iterator;
  using value_type = std::string_view;
  using size_type = std::size_t;

  PackedLines() = default;
  PackedLines(std::initializer_list<std::string_view> lines);
  PackedLines(const std::vector<std::string>& lines);  // NOLINT: a list of lines either way
  PackedLines(const PackedLines& other);
  PackedLines& operator=(const PackedLines& other);
  PackedLines(PackedLines&& other) noexcept;
  PackedLines& operator=(PackedLines&& other) noexcept;
  ~PackedLines() = default;

  std::size_t size() const { return spans_.size(); }
  bool empty() const { return spans_.empty(); }
  /// Line i, 0 <= i < size(); valid until the lines next change.
  std::string_view operator[](std::size_t i) const {
    return {data_.get() + spans_[i].begin, spans_[i].size};
  }
  /// Line i; throws std::out_of_range past the end.
  std::string_view at(std::size_t i) const;
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  /// Adds a line at the end.
  void push_back(std::string_view line);
  /// Gives line i a new text, keeping its place.
  void replace(std::size_t i, std::string_view line);
  /// Removes line i; the lines after it move up one place.
  void erase(std::size_t i);
  /// Exchanges the places of lines i and j.
  void swap_lines(std::size_t i, std::size_t j) { std::swap(spans_.at(i), spans_.at(j)); }
  /// Removes all lines.
  void clear();
  /// Room for this many lines and bytes of text without reallocation.
  void reserve(std::size_t lines, std::size_t bytes);
  /// Gives back the room a reserve left unused, where it is more than the room in use.
  void shrink_to_fit();

  // Building the next line in place, for readers that decode into it without a copy: room()
  // gives space for n more bytes of the open line, commit() keeps the first n of them, and
  // end_line() closes it as a new last line. Nothing else may change the lines while one is open.

  /// Space for n more bytes of the open line; valid until the next call that changes the lines.
  char* room(std::size_t n) {
    if (capacity_ - size_ < n) grow(n);
    return data_.get() + size_;
  }
  /// Keeps n bytes written into the last room().
  void commit(std::size_t n) { size_ += n; }
  /// True while the open line holds no byte.
  bool open_line_empty() const { return size_ == open_; }
  /// Closes the open line as the new last line.
  void end_line() {
    spans_.push_back({open_, size_ - open_});
    open_ = size_;
  }
  /// Leaves out the bytes of the open line.
  void drop_open_line() { size_ = open_; }

  /// The lines, one string each. For tests, which compare lines as strings; the programs read
  /// each line in place.
  std::vector<std::string> to_strings() const;

  friend bool operator==(const PackedLines& a, const PackedLines& b);
  friend bool operator==(const PackedLines& a, const std::vector<std::string>& b);

 private:
  struct Span {
    std::size_t begin;
    std::size_t size;
  };
  void grow(std::size_t more);
  void reallocate(std::size_t capacity);
  void compact();

  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;      // bytes in use, unused old texts included
  std::size_t capacity_ = 0;  // bytes allocated
  std::size_t open_ = 0;      // where the open line starts
  std::size_t unused_ = 0;    // bytes of replaced texts no line points at
  std::vector<Span> spans_;
};

}  // namespace brismont
