// SPDX-License-Identifier: MIT
#include "core/undo_journal.hpp"

#include <algorithm>
#include <cerrno>

#include "core/error.hpp"
#include "core/rtf_writer.hpp"

namespace brismont {

UndoJournal::UndoJournal(std::string path, std::string folder_line)
    : path_(std::move(path)), file_(path_) {
  bytes_ = rtf_document_start() + rtf_paragraph(folder_line);
  if (const int error = file_.append(bytes_)) {
    // Given up on: a file this made is removed again, so that no empty undo file stays behind.
    file_.remove_made();
    throw cannot_create_file(path_, error);
  }
  written_ = bytes_.size();
  if (file_.open_reading()) {
    keep_copy_ = false;
    bytes_ = {};
  }
  syncer_ = std::thread([this] { sync_loop(); });
}

UndoJournal::~UndoJournal() { stop_syncing(); }

void UndoJournal::sync_loop() {
  std::unique_lock lock(sync_mutex_);
  for (;;) {
    sync_wanted_.wait(lock, [this] { return stopping_ || !queued_ends_.empty(); });
    if (stopping_) return;
    std::swap(queued_, writing_);
    std::swap(queued_ends_, writing_ends_);
    lock.unlock();
    // The records in one write, not one each: a write per record costs the renames beside it
    // (each takes the file system's journal). A disk that fills still keeps every record before
    // the one that did not go in whole.
    std::size_t taken = 0;
    const int write_error = file_.append_records(writing_, writing_ends_, taken);
    // Where even cutting back failed, part of a record may follow the file's known end.
    torn_ = write_error != 0;
    writing_.clear();
    writing_ends_.clear();
    // Also after a failed write: the records before it are flushed, so their renames may go on.
    const int sync_error = file_.sync();
    lock.lock();
    // After a failed flush the system may forget the pages it could not write: nothing later
    // counts as on the disk.
    if (sync_error == 0) synced_.store(file_.length(), std::memory_order_release);
    if (write_error != 0 || sync_error != 0) {
      sync_error_.store(write_error != 0 ? write_error : sync_error, std::memory_order_release);
      synced_more_.notify_all();
      sync_wanted_.wait(lock, [this] { return stopping_; });
      return;
    }
    synced_more_.notify_all();
  }
}

void UndoJournal::stop_syncing() {
  if (!syncer_.joinable()) return;
  {
    std::lock_guard lock(sync_mutex_);
    stopping_ = true;
  }
  sync_wanted_.notify_one();
  syncer_.join();
}

int UndoJournal::record(std::string_view new_name, std::string_view old_name) {
  if (const int error = sync_error_.load(std::memory_order_acquire)) return error;
  const std::size_t before = pending_.size();
  append_rtf_paragraph(pending_, new_name);
  append_rtf_paragraph(pending_, old_name);
  pending_ends_.push_back(pending_.size() - before);
  written_ += pending_.size() - before;
  if (keep_copy_) bytes_.append(pending_, before);
  return 0;
}

void UndoJournal::flush_written() {
  if (pending_ends_.empty()) return;
  {
    std::lock_guard lock(sync_mutex_);
    queued_.append(pending_);
    queued_ends_.insert(queued_ends_.end(), pending_ends_.begin(), pending_ends_.end());
  }
  pending_.clear();
  pending_ends_.clear();
  sync_wanted_.notify_one();
}

int UndoJournal::wait_durable(std::uint64_t end) {
  if (durable(end)) return 0;
  flush_written();
  std::unique_lock lock(sync_mutex_);
  synced_more_.wait(
      lock, [&] { return durable(end) || sync_error_.load(std::memory_order_acquire) != 0; });
  return durable(end) ? 0 : sync_error_.load(std::memory_order_acquire);
}

void UndoJournal::append_bytes(std::string& out, std::uint64_t begin, std::uint64_t end) const {
  if (keep_copy_) {
    out.append(bytes_, begin, end - begin);
    return;
  }
  // Every rename attempted waited for its record to be in the file: records beyond the file's
  // end belong to no rename attempted, and stay out as those of refused ones do.
  end = std::min<std::uint64_t>(end, file_.length());
  if (begin >= end) return;
  if (const int error = file_.read_back(begin, end - begin, out))
    throw cannot_write_file(path_, error);
}

std::string UndoJournal::exact_document(std::uint64_t end, bool close) const {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> left_out = dropped_;
  std::sort(left_out.begin(), left_out.end());
  std::string document;
  document.reserve(std::min<std::uint64_t>(end, written_));
  std::uint64_t at = 0;
  for (const auto& [begin, stop] : left_out) {
    if (begin >= end) break;
    append_bytes(document, at, begin);
    at = stop;
  }
  if (at < end) append_bytes(document, at, end);
  if (close) document.append(rtf_document_end());
  return document;
}

std::optional<std::string> UndoJournal::where_file_lies() const {
  if (std::optional<std::string> now = file_.current_path()) return now;
  // Without the kernel's name for it: the path itself, when that is our file and no link.
  if (fs::file_id(path_) == file_.id()) return path_;
  return std::nullopt;
}

int UndoJournal::save_exact(const std::string& where, const std::string& document) {
  // A new file beside ours, swapped into its place in one step: a kill or a power cut meanwhile
  // leaves the one file or the other, each turning back every rename done. Ours is never
  // written over: a write cut short there would glue a new beginning to an old end.
  std::string made;
  if (fs::write_temporary_file(where + ".", document, file_.mode(), made) != 0) return left_as_is;
  const std::optional<fs::FileId> made_id = fs::file_id(made);
  if (made_id && put_in_place(made, *made_id, where)) return fs::sync_folder_of(where);
  if (made_id && fs::file_id(made) == made_id) fs::remove_file(made);
  return left_as_is;
}

bool UndoJournal::put_in_place(const std::string& made, const fs::FileId& made_id,
                               const std::string& where) {
  // Every step that replaces or removes an entry looks right before it that the entry is ours.
  if (fs::file_id(where) != file_.id()) return false;
  const int swapped = fs::exchange(made, where);
  if (swapped == 0) {
    // What came out must be our file, not one put there meanwhile (nor a device or a link).
    if (fs::file_id(made) == file_.id()) {
      fs::remove_file(made);  // our file as it was, under the name the new one had
      return true;
    }
    if (fs::file_id(where) == made_id) fs::exchange(made, where);
    return false;
  }
  if (swapped != EINVAL && swapped != ENOSYS && swapped != EOPNOTSUPP) return false;
  // A file system that cannot swap: the file is replaced, once it is looked at again.
  if (fs::file_id(where) != file_.id()) return false;
  int replaced = fs::rename_replacing(made, where);
  if (replaced == EBUSY) {
    // Some (SMB) refuse to replace a file held open; nothing more is written through the handle.
    file_.close();
    if (fs::file_id(where) != file_.id()) return false;
    replaced = fs::rename_replacing(made, where);
  }
  return replaced == 0;
}

UndoJournal::PathLeadsTo UndoJournal::where_path_leads() const {
  const fs::IdOrError found = fs::followed_id(path_);
  if (found.id) return *found.id == file_.id() ? PathLeadsTo::ours : PathLeadsTo::other;
  if (found.error_number != ENOENT) return PathLeadsTo::gone;
  if (fs::file_id(path_)) return PathLeadsTo::other;  // a link that leads nowhere now
  std::string folder(fs::folder_part(path_));
  return fs::folder_error(folder.empty() ? "." : folder) == 0 ? PathLeadsTo::free
                                                              : PathLeadsTo::gone;
}

void UndoJournal::save_elsewhere(PathLeadsTo place, std::uint64_t end, bool close) {
  const std::string document = exact_document(end, close);
  const unsigned mode = file_.mode();
  if (place == PathLeadsTo::free) {
    // Removed: the whole document goes to the path anew, and the run ends as it would have.
    const int error = fs::write_new_file(path_, document, mode);
    if (error == 0) return;
    if (error == EEXIST) place = PathLeadsTo::other;
  }
  if (place == PathLeadsTo::other) {
    // Another program's file is never overwritten: the records go to a free name beside it.
    for (int n = 1; n < 100; ++n) {
      const std::string beside = path_ + "." + std::to_string(n);
      const int error = fs::write_new_file(beside, document, mode);
      if (error == 0) throw UndoFileLost(UndoFileLost::Kind::records_elsewhere, path_, beside);
      if (error != EEXIST) break;
    }
  }
  // The file itself may still lie under another path (a folder of its path renamed, say). It
  // turns back every rename done whether or not the exact document could be put there.
  if (const std::optional<std::string> now = file_.current_path()) {
    save_exact(*now, document);
    throw UndoFileLost(UndoFileLost::Kind::records_elsewhere, path_, *now);
  }
  throw UndoFileLost(UndoFileLost::Kind::lost, path_, {});
}

void UndoJournal::finish() {
  stop_syncing();
  if (const int error = sync_error_.load()) throw cannot_write_file(path_, error);
  // The path is looked at anew: the file may have been removed or replaced during the run.
  if (const PathLeadsTo place = where_path_leads(); place != PathLeadsTo::ours) {
    save_elsewhere(place, written_, true);
    return;
  }
  int error = 0;
  if (!dropped_.empty() || file_.length() != written_) {
    // Where the exact document cannot be put in place, the file is left as it is: its records of
    // renames not made name files under their old names, which turning back leaves alone.
    const std::optional<std::string> where = where_file_lies();
    if (where) error = save_exact(*where, exact_document(written_, true));
    if (error == left_as_is) error = 0;
  } else {
    // The file already holds every rename done: closing the outer group and a flush through the
    // handle the run holds finish it, with no file made or renamed beside it.
    error = file_.append(rtf_document_end());
    if (error == 0) error = file_.sync();
  }
  if (error != 0) throw cannot_write_file(path_, error);
}

void UndoJournal::finish_cut_short(std::uint64_t attempted_end) {
  stop_syncing();
  if (const PathLeadsTo place = where_path_leads(); place != PathLeadsTo::ours) {
    save_elsewhere(place, attempted_end, false);
    return;
  }
  // The outer group stays open, as after a kill: the disk may be full.
  if (torn_ || !dropped_.empty() || attempted_end < file_.length()) {
    try {
      if (const std::optional<std::string> where = where_file_lies())
        save_exact(*where, exact_document(attempted_end, false));
    } catch (const Error&) {
      // The file cannot be read back: it stays as a kill would leave it, which turns back the
      // same, and the run's own error is the one reported.
    }
  }
}

}  // namespace brismont
