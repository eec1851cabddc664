// SPDX-License-Identifier: MIT
#include "core/undo_journal.hpp"

#include "core/error.hpp"
#include "core/rtf_writer.hpp"

namespace brismont {

namespace {
// A sync per file would cost more than the rename itself. A power cut loses the renames since
// the last sync: this many, plus those made while that sync was on its way.
constexpr std::size_t renames_per_sync = 256;
}  // namespace

UndoJournal::UndoJournal(std::string path, std::string folder_line)
    : path_(std::move(path)), file_(path_) {
  if (const int error = file_.append(rtf_document_start() + rtf_paragraph(folder_line)))
    throw cannot_create_file(path_, error);
  syncer_ = std::thread([this] { sync_loop(); });
}

UndoJournal::~UndoJournal() { stop_syncing(); }

void UndoJournal::sync_loop() {
  std::unique_lock lock(sync_mutex_);
  for (;;) {
    sync_wanted_.wait(lock, [this] { return sync_requested_ || stopping_; });
    if (stopping_) return;
    sync_requested_ = false;
    lock.unlock();
    int none = 0;
    if (const int error = file_.sync()) sync_error_.compare_exchange_strong(none, error);
    lock.lock();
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
  if (const int error = sync_error_.load(std::memory_order_relaxed)) return error;
  length_before_record_ = file_.length();
  record_.clear();
  append_rtf_paragraph(record_, new_name);
  append_rtf_paragraph(record_, old_name);
  return file_.append(record_);
}

int UndoJournal::take_back() { return file_.truncate(length_before_record_); }

void UndoJournal::confirm() {
  if (++unsynced_ >= renames_per_sync) {
    unsynced_ = 0;
    {
      std::lock_guard lock(sync_mutex_);
      sync_requested_ = true;
    }
    sync_wanted_.notify_one();
  }
}

void UndoJournal::finish() {
  // The file already holds every confirmed rename: closing the outer group and a sync through the
  // handle the run holds finish it, with no file made or renamed beside it.
  stop_syncing();
  int error = sync_error_;
  if (error == 0) error = file_.append(rtf_document_end());
  if (error == 0) error = file_.sync();
  if (error != 0) throw cannot_write_file(path_, error);
}

}  // namespace brismont
