// SPDX-License-Identifier: MIT
#include "core/result_lists.hpp"

#include <algorithm>

#include "core/case_fold.hpp"
#include "core/error.hpp"

#include <cerrno>

namespace brismont {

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

std::string reason_text(ReasonKind kind, int error_number) {
  const auto because = [&] {
    return error_number != 0 ? error_text(error_number) : std::string("unknown");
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
    case ReasonKind::trailing_dot_or_space:
      return "this file system does not allow a name that ends in a dot or a space";
    case ReasonKind::unknown: return "unknown before the run";
    case ReasonKind::permission_denied:
    case ReasonKind::no_space:
    case ReasonKind::other_file_system:
    case ReasonKind::system_error: return because();
  }
  return because();
}

void SortedRows::add(std::string row, std::string reason) {
  entries_.push_back({std::move(row), std::move(reason)});
  sorted_ = false;
}

void SortedRows::add(std::string row, ReasonKind kind, int error_number) {
  entries_.push_back({std::move(row), reason_text(kind, error_number), kind, error_number});
  sorted_ = false;
}

void SortedRows::clear() {
  entries_.clear();
  sorted_ = true;
}

const std::vector<SortedRows::Entry>& SortedRows::entries() const {
  if (!sorted_) {
    const auto less = [](const Entry& a, const Entry& b) {
      return less_ignoring_case(a.row, b.row);
    };
    // Rows picked in the chooser arrive in its order, which is this one: one pass then suffices.
    if (!std::is_sorted(entries_.begin(), entries_.end(), less))
      std::stable_sort(entries_.begin(), entries_.end(), less);
    sorted_ = true;
  }
  return entries_;
}

std::vector<std::string> SortedRows::rows() const {
  std::vector<std::string> out;
  out.reserve(size());
  for (const Entry& e : entries()) out.push_back(e.row);
  return out;
}

void ResultLists::clear_lists() {
  handled.clear();
  renamed.clear();
  not_found.clear();
  cannot_rename.clear();
}

void ResultLists::set_totals() {
  handled_total = handled.size();
  renamed_total = renamed.size();
  not_found_total = not_found.size();
  cannot_rename_total = cannot_rename.size();
}

}  // namespace brismont
