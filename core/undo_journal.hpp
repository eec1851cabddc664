// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "core/fs.hpp"

namespace brismont {

/// The undo file of a running rename, written ahead of every rename: at any instant the file on
/// the disk turns back every rename done so far and holds no line of a rename that did not
/// happen. The outer RTF group stays open until the final save closes it.
class UndoJournal {
 public:
  /// The test save: creates (or empties) the undo file holding only the folder line.
  /// Throws brismont::Error "Cannot create file <path>: <reason>".
  UndoJournal(std::string path, std::string folder_line);
  ~UndoJournal();
  UndoJournal(const UndoJournal&) = delete;
  UndoJournal& operator=(const UndoJournal&) = delete;

  /// The identity of the undo file, whatever names it now.
  fs::FileId file_id() const { return file_.id(); }

  /// Writes the two lines of a rename about to be attempted: the name the file is to get and the
  /// name it has. Returns 0, or the system's error number when they could not be written or an
  /// earlier sync failed (the rename must then not be attempted).
  int record(std::string_view new_name, std::string_view old_name);
  /// The rename recorded last did not happen: its lines are cut off the file again. Returns 0, or
  /// the system's error number when the file could not be cut back.
  int take_back();
  /// The rename recorded last happened.
  void confirm();

  /// The final save: closes the outer group and flushes the file to the disk (an earlier failed
  /// sync is reported here too). The mode, the owner and the identity of the file stay as they
  /// were. Throws brismont::Error "Cannot write file <path>: <reason>".
  void finish();

 private:
  std::string path_;
  fs::AppendFile file_;
  std::string record_;  // the bytes of the last record, reused from rename to rename
  std::size_t length_before_record_ = 0;
  std::size_t unsynced_ = 0;

  // Syncs run on a thread of their own, so the renames never wait for the disk.
  void sync_loop();
  void stop_syncing();
  std::mutex sync_mutex_;
  std::condition_variable sync_wanted_;
  bool sync_requested_ = false;
  std::atomic<int> sync_error_{0};  // the first failed sync's error number
  bool stopping_ = false;
  std::thread syncer_;
};

}  // namespace brismont
