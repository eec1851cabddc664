// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace brismont {

/// Why a pair is in "Can not to rename", for a window to word in its own language.
enum class ReasonKind {
  none,               ///< the list needs no reason
  empty_target,       ///< the target row is empty
  name_taken,         ///< something already holds the new name
  source_is_folder,   ///< what moved was a folder put in the file's place; it was put back
  not_put_back,       ///< that folder could not be put back (error_number says why)
  undo_file,          ///< the source or the new name is the undo file the run is writing
  undo_not_written,   ///< the undo lines could not be written (error_number); the run ended
  permission_denied,  ///< the system refused the rename (EACCES, EPERM, EROFS)
  no_space,           ///< no room on the disk (ENOSPC, EDQUOT)
  other_file_system,  ///< the new path lies on another file system (EXDEV)
  forbidden_character,    ///< the file system does not allow a character of the name (detail)
  trailing_dot_or_space,  ///< the file system does not allow a name to end with a dot or space
  name_too_long,          ///< the new name is longer than the file system allows
  not_unicode,            ///< the file system keeps names as Unicode, which the name is not
  left_under_free_name,   ///< a case-only rename stopped halfway: the file is under `detail`
  unknown,            ///< a forecast that cannot know what the run will meet
  system_error,       ///< any other error of the system (error_number)
};

/// The kind of a rename's failure by the system's error number.
ReasonKind reason_kind_of(int error_number);

/// The English text of a reason, as the companion command prints it; `detail` is what the
/// reason names (the character of forbidden_character, the name of left_under_free_name).
std::string reason_text(ReasonKind kind, int error_number, const std::string& detail = {});

/// What the reason of an entry names (the character of forbidden_character, the name of
/// left_under_free_name), read back from its English text so that no row of a list grows by it;
/// empty for the other kinds.
std::string reason_detail(ReasonKind kind, const std::string& reason);

class RowStore;

/// A result list: source rows kept sorted ascending ignoring letter case, equal rows kept. Rows
/// are collected in run order and sorted once when read, never inserted one by one. The rows'
/// bytes lie in one store, shared by the lists of a run, where a row added to several lists in a
/// row is kept once: a list holds four bytes a row of its own (eight once the store outgrows
/// 4 GiB).
class SortedRows {
 public:
  /// One row with the reason it is in the list (empty where the list needs none).
  struct Entry {
    std::string row;
    std::string reason;                  ///< the reason in English, reason_text(kind, error_number)
    ReasonKind kind = ReasonKind::none;  ///< the reason as a kind
    int error_number = 0;                ///< the system's error number behind it, or 0
  };

  /// The entries in sorted order, each made (with copies of its texts) as it is asked for.
  class Entries {
   public:
    class iterator {
     public:
      Entry operator*() const { return rows_->entry(i_); }
      iterator& operator++() { return ++i_, *this; }
      friend bool operator==(const iterator& a, const iterator& b) { return a.i_ == b.i_; }

     private:
      friend class Entries;
      iterator(const SortedRows* rows, std::size_t i) : rows_(rows), i_(i) {}
      const SortedRows* rows_;
      std::size_t i_;
    };
    std::size_t size() const { return rows_->size(); }
    Entry operator[](std::size_t i) const { return rows_->entry(i); }
    iterator begin() const { return {rows_, 0}; }
    iterator end() const { return {rows_, size()}; }

   private:
    friend class SortedRows;
    explicit Entries(const SortedRows* rows) : rows_(rows) {}
    const SortedRows* rows_;
  };

  SortedRows();

  /// Adds a row.
  void add(std::string_view row, std::string reason = {});
  /// Adds a row with the reason of this kind.
  void add(std::string_view row, ReasonKind kind, int error_number = 0,
           const std::string& detail = {});
  /// Removes all rows.
  void clear();
  /// Room for this many rows in all without growing.
  void reserve(std::size_t rows) { wide_ ? wide_items_.reserve(rows) : items_.reserve(rows); }
  /// Number of rows.
  std::size_t size() const { return wide_ ? wide_items_.size() : items_.size(); }
  /// The rows in sorted order, rows equal ignoring case in the order they were added.
  Entries entries() const;
  /// Row i in sorted order, valid while the list lives and is not cleared.
  std::string_view row(std::size_t i) const;
  /// Entry i in sorted order.
  Entry entry(std::size_t i) const;
  /// Just the rows, in sorted order.
  std::vector<std::string> rows() const;

 private:
  friend struct ResultLists;
  void sort() const;
  void add_place(std::uint64_t place);
  std::uint64_t place(std::size_t i) const;

  std::shared_ptr<RowStore> store_;
  // The rows' places in the store: four bytes each while they fit, else eight.
  mutable std::vector<std::uint32_t> items_;
  mutable std::vector<std::uint64_t> wide_items_;
  bool wide_ = false;
  mutable bool sorted_ = true;
};

/// The four result lists of a rename run and the totals shown beside them. The totals are set
/// only when a run ends normally, so after a run cut short they still show the run before.
struct ResultLists {
  SortedRows handled;        ///< every pair the run processed
  SortedRows renamed;        ///< pairs whose file was renamed
  SortedRows not_found;      ///< pairs whose source file was not found
  SortedRows cannot_rename;  ///< pairs whose file was found but not renamed, with the reason

  std::size_t handled_total = 0;
  std::size_t renamed_total = 0;
  std::size_t not_found_total = 0;
  std::size_t cannot_rename_total = 0;

  /// The four lists over one store of rows.
  ResultLists();

  /// Empties the four lists; the totals stay.
  void clear_lists();
  /// Sets each total to the number of rows of its list.
  void set_totals();
};

}  // namespace brismont
