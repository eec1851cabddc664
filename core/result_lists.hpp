// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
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
  /// the mount keeps no name ending in a dot or a space (SMB, FAT, exFAT, NTFS)
  trailing_dot_or_space,
  unknown,            ///< a forecast that cannot know what the run will meet
  system_error,       ///< any other error of the system (error_number)
};

/// The kind of a rename's failure by the system's error number.
ReasonKind reason_kind_of(int error_number);

/// The English text of a reason, as the companion command prints it.
std::string reason_text(ReasonKind kind, int error_number);

/// A result list: source rows kept sorted ascending ignoring letter case, equal rows kept. Rows
/// are collected in run order and sorted once when read, never inserted one by one.
class SortedRows {
 public:
  /// One row with the reason it is in the list (empty where the list needs none).
  struct Entry {
    std::string row;
    std::string reason;                  ///< the reason in English, reason_text(kind, error_number)
    ReasonKind kind = ReasonKind::none;  ///< the reason as a kind
    int error_number = 0;                ///< the system's error number behind it, or 0
  };

  /// Adds a row.
  void add(std::string row, std::string reason = {});
  /// Adds a row with the reason of this kind.
  void add(std::string row, ReasonKind kind, int error_number = 0);
  /// Removes all rows.
  void clear();
  /// Number of rows.
  std::size_t size() const { return entries_.size(); }
  /// The rows in sorted order, rows equal ignoring case in the order they were added.
  const std::vector<Entry>& entries() const;
  /// Just the rows, in sorted order.
  std::vector<std::string> rows() const;

 private:
  mutable std::vector<Entry> entries_;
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

  /// Empties the four lists; the totals stay.
  void clear_lists();
  /// Sets each total to the number of rows of its list.
  void set_totals();
};

}  // namespace brismont
