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
  if (const int error = file_.append(bytes_)) throw cannot_create_file(path_, error);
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
    // Each record in a write of its own, so that a disk that fills keeps every record before.
    int write_error = 0;
    std::size_t at = 0;
    for (const std::size_t length : writing_ends_) {
      const std::size_t before = file_.length();
      if ((write_error = file_.append(std::string_view(writing_).substr(at, length)))) {
        torn_ = file_.length() != before;
        break;
      }
      at += length;
    }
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

int UndoJournal::save_exact(std::uint64_t end, bool close) {
  const std::string document = exact_document(end, close);
  // A new file beside ours, swapped into its place in one step: a kill or a power cut meanwhile
  // leaves the one file or the other, each turning back every rename done.
  std::string made;
  if (fs::write_temporary_file(path_ + ".", document, file_.mode(), made) == 0) {
    if (put_in_place(made)) return fs::sync_folder_of(path_);
    fs::remove_file(made);
  }
  // No file can be made beside it: cut the file back where it is.
  return cut_in_place(document);
}

bool UndoJournal::put_in_place(const std::string& made) {
  const int swapped = fs::exchange(made, path_);
  if (swapped == 0) {
    // What came out must be our file, not one put at the path meanwhile (nor a link to ours).
    if (fs::file_id(made) == file_.id()) {
      fs::remove_file(made);  // our file as it was, under the name the new one had
      return true;
    }
    fs::exchange(made, path_);
    return false;
  }
  if (swapped != EINVAL && swapped != ENOSYS && swapped != EOPNOTSUPP) return false;
  // A file system that cannot swap: the path is looked at right before it is replaced.
  return fs::file_id(path_) == file_.id() && fs::rename_replacing(made, path_) == 0;
}

UndoJournal::Place UndoJournal::where_path_leads() const {
  const fs::IdOrError found = fs::followed_id(path_);
  if (found.id) return *found.id == file_.id() ? Place::ours : Place::other;
  if (found.error_number != ENOENT) return Place::gone;
  if (fs::file_id(path_)) return Place::other;  // a link that leads nowhere now
  std::string folder(fs::folder_part(path_));
  return fs::folder_error(folder.empty() ? "." : folder) == 0 ? Place::free : Place::gone;
}

int UndoJournal::cut_in_place(const std::string& document) {
  // Everything before the first record left out is on the disk already.
  std::uint64_t first_left_out = written_;
  for (const auto& [begin, stop] : dropped_) first_left_out = std::min(first_left_out, begin);
  const std::size_t same =
      std::min({static_cast<std::size_t>(first_left_out), document.size(), file_.length()});
  return file_.rewrite_from(same, std::string_view(document).substr(same));
}

void UndoJournal::save_elsewhere(Place place, std::uint64_t end, bool close) {
  const std::string document = exact_document(end, close);
  const unsigned mode = file_.mode();
  if (place == Place::free) {
    // Removed: the whole document goes to the path anew, and the run ends as it would have.
    const int error = fs::write_new_file(path_, document, mode);
    if (error == 0) return;
    if (error == EEXIST) place = Place::other;
  }
  if (place == Place::other) {
    // Another program's file is never overwritten: the records go to a free name beside it.
    for (int n = 1; n < 100; ++n) {
      const std::string beside = path_ + "." + std::to_string(n);
      const int error = fs::write_new_file(beside, document, mode);
      if (error == 0) throw UndoFileLost(UndoFileLost::Kind::records_elsewhere, path_, beside);
      if (error != EEXIST) break;
    }
  }
  // The file itself may still lie under another path (a folder of its path renamed, say).
  if (const std::optional<std::string> now = file_.current_path()) {
    if (cut_in_place(document) == 0)
      throw UndoFileLost(UndoFileLost::Kind::records_elsewhere, path_, *now);
  }
  throw UndoFileLost(UndoFileLost::Kind::lost, path_, {});
}

void UndoJournal::finish() {
  stop_syncing();
  if (const int error = sync_error_.load()) throw cannot_write_file(path_, error);
  // The path is looked at anew: the file may have been removed or replaced during the run.
  if (const Place place = where_path_leads(); place != Place::ours) {
    save_elsewhere(place, written_, true);
    return;
  }
  int error = 0;
  if (!dropped_.empty() || file_.length() != written_) {
    error = save_exact(written_, true);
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
  if (const Place place = where_path_leads(); place != Place::ours) {
    save_elsewhere(place, attempted_end, false);
    return;
  }
  // The outer group stays open, as after a kill: the disk may be full.
  if (torn_ || !dropped_.empty() || attempted_end < file_.length()) {
    try {
      save_exact(attempted_end, false);
    } catch (const Error&) {
      // The file cannot be read back: it stays as a kill would leave it, which turns back the
      // same, and the run's own error is the one reported.
    }
  }
}

}  // namespace brismont
