// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "core/fs.hpp"

namespace brismont {

/// The undo file of a running rename, written ahead of the renames. A thread of its own writes
/// the records handed to it and flushes them to the disk while the run goes on, and the run
/// renames a file only once the record that turns it back is on the disk: at any instant, also
/// after a kill or a power cut, the file holds a record of every rename done. It may also hold
/// records of renames still to come or refused; the run writes those only for a file that is
/// under its old name and stays there until its rename, so turning back finds the old name
/// taken and leaves that file alone. The final save leaves the file holding exactly the renames
/// done, its outer RTF group closed.
///
/// Why a thread of its own, not a flush on the run's thread before each rename: while a flush is
/// in flight the run goes on checking and queuing pairs, so the next batch grows with the disk's
/// latency and a slow disk costs fewer flushes, not longer waits. Against flushing on the run's
/// thread it gains about 1.1x on a virtual machine's ext4 (100,000 pairs) and 8x on a disk that
/// takes 20 ms a flush (0.60 s against 4.82 s for 20,000 pairs).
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

  /// Adds the two lines of a rename still to be attempted: the name the file is to get and the
  /// name it has. Returns 0, or the system's error number when an earlier record could not be
  /// written or flushed. The record ends at written().
  int record(std::string_view new_name, std::string_view old_name);
  /// The length of the file with every record added so far.
  std::uint64_t written() const { return written_; }
  /// Hands the records added so far to the flushing thread, which writes and flushes them.
  void flush_written();
  /// True when the file is on the disk up to `end`.
  bool durable(std::uint64_t end) const { return synced_.load(std::memory_order_acquire) >= end; }
  /// Waits until the file is on the disk up to `end`; returns 0, or the error number of the
  /// failed flush (nothing after it counts as on the disk).
  int wait_durable(std::uint64_t end);
  /// The record from `begin` to `end` names a rename that did not happen.
  void drop(std::uint64_t begin, std::uint64_t end) { dropped_.emplace_back(begin, end); }

  /// The final save: leaves out the records dropped, closes the outer group and flushes the file
  /// to the disk. With nothing dropped the file stays the file it was, with its mode and owner.
  /// Records are never written over in place: with records to leave out, a new file made beside
  /// the file (where it lies, also behind a link) is swapped into its place, and where none can be
  /// made (a folder that takes no new file, a full disk) the file stays as a kill would leave it,
  /// which turns back the same. Throws brismont::Error "Cannot write file <path>: <reason>". When
  /// the path no longer leads to the file: a path left free gets the whole document anew; else
  /// throws UndoFileLost, with the records in a new file beside another program's file, or in the
  /// file itself where it now lies.
  void finish();
  /// The save of a run cut short by an error: no rename was attempted after the record ending at
  /// `attempted_end`, so the records after it are left out too, with those dropped. A failure to
  /// write is not thrown (the run's own error is the one to report); UndoFileLost is, as by
  /// finish().
  void finish_cut_short(std::uint64_t attempted_end);

 private:
  // What the chosen path leads to at the end of the run.
  enum class PathLeadsTo {
    ours,   // the file the run wrote
    free,   // nothing, in a folder that is there
    other,  // another entry
    gone,   // nothing reachable: its folder is gone or cannot be searched
  };
  PathLeadsTo where_path_leads() const;
  // Saves the records where the path no longer leads to our file (see finish()).
  void save_elsewhere(PathLeadsTo place, std::uint64_t end, bool close);
  // The document without the records dropped or beyond `end`, closed when `close` is set.
  std::string exact_document(std::uint64_t end, bool close) const;
  // Where our file lies now (behind a link, or after its folder moved), or nothing.
  std::optional<std::string> where_file_lies() const;
  // Puts the document in our file's place at `where`. Returns 0 once it is there and flushed;
  // `left_as_is` (our file untouched, as a kill leaves it) where no new file can be made or put
  // there; else the error of flushing its folder.
  int save_exact(const std::string& where, const std::string& document);
  static constexpr int left_as_is = -1;
  // Swaps the file made beside ours, `made` with identity `made_id`, into `where`; false when
  // ours is left where it was.
  bool put_in_place(const std::string& made, const fs::FileId& made_id, const std::string& where);

  // Appends the document's bytes from `begin` to `end` to `out`: read back from the file, or
  // from the copy kept where the file cannot be read. Throws brismont::Error as finish().
  void append_bytes(std::string& out, std::uint64_t begin, std::uint64_t end) const;

  std::string path_;
  fs::AppendFile file_;
  // A final save that leaves records out reads the file back; only where it cannot be read is
  // everything added kept here too.
  bool keep_copy_ = true;
  std::string bytes_;
  std::uint64_t written_ = 0;  // the length of the file with every record added
  std::vector<std::pair<std::uint64_t, std::uint64_t>> dropped_;
  // Records added and not yet handed over: their bytes, and the length of each.
  std::string pending_;
  std::vector<std::size_t> pending_ends_;

  // The flushing thread writes the records handed over and flushes them, beside the renames.
  // The run's thread never waits for it unless a rename's record is not yet on the disk; one
  // lock per batch of records, none per rename.
  void sync_loop();
  void stop_syncing();
  std::mutex sync_mutex_;
  std::condition_variable sync_wanted_;  // the flushing thread waits for records
  std::condition_variable synced_more_;  // the run's thread waits for a record on the disk
  std::string queued_;                   // records handed over (under sync_mutex_)
  std::vector<std::size_t> queued_ends_;
  bool stopping_ = false;  // (under sync_mutex_)
  std::string writing_;    // the records the flushing thread writes now
  std::vector<std::size_t> writing_ends_;
  bool torn_ = false;                     // a record failed to go in and may be in the file in part
  std::atomic<std::uint64_t> synced_{0};  // the file is on the disk up to here
  std::atomic<int> sync_error_{0};        // the first failed write or flush's error number
  std::thread syncer_;
};

}  // namespace brismont
