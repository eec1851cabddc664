// SPDX-License-Identifier: MIT
#pragma once

// The undo run as it was before a rename waited for its record to be on the disk: each record
// written right before its rename, cut off again when the rename failed, and a thread that
// flushes the file every 256 renames beside the renames, which nothing waits for. Kept here only
// as the baseline the durable run is timed against.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "core/error.hpp"
#include "core/file_access.hpp"
#include "core/fs.hpp"
#include "core/rename_list.hpp"
#include "core/rename_run.hpp"
#include "core/result_lists.hpp"
#include "core/rtf_writer.hpp"

namespace brismont::bench {

class PeriodicSyncJournal {
 public:
  PeriodicSyncJournal(std::string path, const std::string& folder_line)
      : path_(std::move(path)), file_(path_) {
    if (const int error = file_.append(rtf_document_start() + rtf_paragraph(folder_line)))
      throw cannot_create_file(path_, error);
    syncer_ = std::thread([this] { sync_loop(); });
  }
  ~PeriodicSyncJournal() { stop_syncing(); }

  int record(std::string_view new_name, std::string_view old_name) {
    if (const int error = sync_error_.load(std::memory_order_relaxed)) return error;
    length_before_record_ = file_.length();
    record_.clear();
    append_rtf_paragraph(record_, new_name);
    append_rtf_paragraph(record_, old_name);
    return file_.append(record_);
  }
  int take_back() { return file_.truncate(length_before_record_); }
  void confirm() {
    if (++unsynced_ >= 256) {
      unsynced_ = 0;
      {
        std::lock_guard lock(sync_mutex_);
        sync_requested_ = true;
      }
      sync_wanted_.notify_one();
    }
  }
  void finish() {
    stop_syncing();
    int error = sync_error_;
    if (error == 0) error = file_.append(rtf_document_end());
    if (error == 0) error = file_.sync();
    if (error != 0) throw cannot_write_file(path_, error);
  }

 private:
  void sync_loop() {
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
  void stop_syncing() {
    if (!syncer_.joinable()) return;
    {
      std::lock_guard lock(sync_mutex_);
      stopping_ = true;
    }
    sync_wanted_.notify_one();
    syncer_.join();
  }

  std::string path_;
  fs::AppendFile file_;
  std::string record_;
  std::size_t length_before_record_ = 0;
  std::size_t unsynced_ = 0;
  std::mutex sync_mutex_;
  std::condition_variable sync_wanted_;
  bool sync_requested_ = false;
  std::atomic<int> sync_error_{0};
  bool stopping_ = false;
  std::thread syncer_;
};

/// The pairs of the list renamed in the folder as the run did then, with its undo file at
/// `undo_path` (the folder given with its final separator). Returns the renamed count.
inline std::size_t periodic_sync_run(const RenameList& list, const std::string& folder,
                                     const std::string& undo_path, ResultLists& results) {
  results.clear_lists();
  PeriodicSyncJournal journal(undo_path, folder);
  FolderAccess access(folder, list.pair_count());
  access.open_folder();
  std::size_t renamed = 0;
  std::string source, new_name;
  for (std::size_t k = 0; k < list.pair_count(); ++k) {
    source.assign(list.source(k));
    results.handled.add(source);
    new_name = new_name_of(source, std::string(list.target(k)));
    const bool renamed_without_look = access.known_no_folder(source);
    const auto missing = [&] { return !access.file_exists(source); };
    if (!renamed_without_look && missing()) {
      results.not_found.add(source);
    } else if (new_name.empty()) {
      results.cannot_rename.add(source, ReasonKind::empty_target);
    } else if (const int unrecorded = journal.record(new_name, source)) {
      throw cannot_write_file(undo_path, unrecorded);
    } else if (const int error = access.rename_no_replace(source, new_name)) {
      results.cannot_rename.add(source, reason_kind_of(error), error);
      journal.take_back();
    } else if (access.file_exists(new_name)) {
      journal.confirm();
      ++renamed;
      results.renamed.add(source);
    }
  }
  journal.finish();
  results.set_totals();
  return renamed;
}

}  // namespace brismont::bench
