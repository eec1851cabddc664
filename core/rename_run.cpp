// SPDX-License-Identifier: MIT
#include "core/rename_run.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/case_fold.hpp"
#include "core/error.hpp"
#include "core/file_access.hpp"
#include "core/fs.hpp"
#include "core/name_rules.hpp"
#include "core/new_name.hpp"
#include "core/pair_keys.hpp"
#include "core/undo_journal.hpp"

namespace brismont {

namespace {

// The undo choice of the run's start: no `file` with `go` true runs without the undo file. A
// forecast has the file but no journal.
struct UndoChoice {
  bool go = false;
  std::unique_ptr<UndoJournal> journal;
  std::optional<fs::FileId> file;  // the undo file the run writes, whatever names it
  std::string path;
  // A folder line without its final separator glues its last part to every row (see
  // fs::row_prefix), so a row's last name may not be the entry's.
  bool row_names_are_entry_names = true;
};

UndoChoice choose_undo(const std::string& folder, bool create_undo_file, RunObserver& observer,
                       UndoSave& save) {
  UndoChoice choice;
  if (!create_undo_file) {
    choice.go = true;
    return choice;
  }
  UndoQuestion question = UndoQuestion::save_dialog_cancelled;
  if (const std::optional<std::string> path = observer.choose_undo_file()) {
    // A relative folder would name other files when turned back from another working directory.
    choice.journal = save.start_undo(*path, fs::absolute(folder));  // may throw
    if (const std::optional<fs::FileId> made = save.undo_file(*path)) {
      choice.go = true;
      choice.file = choice.journal ? choice.journal->file_id() : made;
      choice.path = *path;
      choice.row_names_are_entry_names = fs::row_prefix(folder).empty();
      return choice;
    }
    choice.journal.reset();
    question = UndoQuestion::test_save_left_no_file;
  }
  choice.go = observer.continue_without_undo(question);
  return choice;
}

// True when the name in the folder is the undo file being written. Only a name whose last part
// matches the undo file's (ignoring case, as some file systems do) costs a look at the disk.
bool names_undo_file(const std::string& name, const UndoChoice& undo, FileAccess& access) {
  if (!undo.file) return false;
  if (undo.row_names_are_entry_names &&
      compare_ignoring_case(fs::name_part(name), fs::name_part(undo.path)) != 0)
    return false;
  const std::optional<fs::FileId> id = access.file_id(name);
  return id && *id == *undo.file;
}

// What the checks before a pair's rename decided. With the undo file they are made when the
// pair's record is written, which may be some pairs ahead of its rename.
enum class Verdict : unsigned char { not_found, cannot_rename, unrecorded, rename };
struct Decision {
  std::string source;  // the pair's names (the buffers are reused from pair to pair)
  std::string new_name;
  Verdict verdict = Verdict::rename;
  bool renamed_without_look = false;  // the source is known to be no folder without a look
  ReasonKind kind = ReasonKind::none;
  int error_number = 0;
  std::string detail;  // what the reason names
  std::uint64_t record_begin = 0;  // the pair's record in the undo file
  std::uint64_t record_end = 0;
  std::uint64_t source_key = 0;  // folded_hash of the names, while the pair is in flight
  std::uint64_t new_key = 0;
};

// A name that may reach an entry under another name: through a separator (a link, "..", a
// subfolder) or as the folder itself.
bool may_alias(std::string_view name) {
  return name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos;
}

// The pairs of one run, in list order. Without the undo file each pair is checked and renamed in
// turn. With it, the records of the pairs ahead are written and flushed while earlier pairs are
// renamed, and a pair is renamed only once its record is on the disk.
class PairRun {
 public:
  PairRun(const RenameList& list, std::string_view row_prefix, std::size_t& renamed_count,
          FileAccess& access, const UndoChoice& undo, const ListedSources* listed,
          RunObserver& observer, ResultLists& results)
      : list_(list),
        row_prefix_(row_prefix),
        renamed_count_(renamed_count),
        access_(access),
        undo_(undo),
        journal_(undo.journal.get()),
        listed_(listed),
        observer_(observer),
        results_(results),
        pairs_(list.pair_count()) {}

  void run() {
    if (journal_ == nullptr) {
      Decision d;
      for (std::size_t k = 0; k < pairs_; ++k) {
        decide(k, d);
        carry_out(k, d);
      }
      return;
    }
    try {
      pipeline();
    } catch (...) {
      // No rename after the last one attempted: the records beyond it and those of refused
      // renames are left out of the file.
      journal_->finish_cut_short(attempted_end_);
      throw;
    }
  }

 private:
  // Pairs whose records may be ahead of their renames, and how many are checked at a time.
  static constexpr std::size_t window = 4096;
  static constexpr std::size_t batch = 256;

  void pipeline() {
    decisions_.resize(std::min(window, pairs_));
    attempted_end_ = journal_->written();
    std::size_t ahead = 0;  // the next pair to check and record
    bool stopped = false;   // a record could not be written: no pair after it is checked
    while (done_ < pairs_) {
      std::size_t checked = 0;
      while (!stopped && ahead < pairs_ && ahead - done_ < window && checked < batch) {
        if (ahead > done_ && depends_on_pairs_in_flight(ahead)) break;
        Decision& d = decisions_[ahead % window];
        decide(ahead, d);
        if (d.verdict == Verdict::unrecorded) stopped = true;
        if (d.verdict == Verdict::rename) put_in_flight(ahead, d);
        ++ahead;
        ++checked;
      }
      journal_->flush_written();
      std::size_t renamed = 0;
      while (done_ < ahead && renamed < batch) {
        const Decision& d = decisions_[done_ % window];
        // Rather check the next pairs than wait, while there are some to check.
        if (d.verdict == Verdict::rename && !journal_->durable(d.record_end) &&
            (checked > 0 || renamed > 0))
          break;
        carry_out(done_, d);
        if (d.verdict == Verdict::rename) leave_flight(done_, d);
        ++done_;
        ++renamed;
      }
    }
  }

  // True when an earlier pair not yet renamed may take away or bring the source of pair k (or
  // change where its names lead), so that its checks must wait for that pair's rename.
  bool depends_on_pairs_in_flight(std::size_t k) {
    if (in_flight(aliasing_source_pair_)) return true;
    const std::string_view source = list_.source(k);
    if (may_alias(source)) return true;
    if (in_flight(in_flight_.find(folded_hash(source)))) return true;
    // A new name through a separator may lead into this folder and bring a missing source.
    if (in_flight(aliasing_new_name_pair_)) {
      looked_at_.assign(source);
      return !access_.file_exists(looked_at_);
    }
    return false;
  }

  bool in_flight(std::size_t pair) const { return pair != none && pair >= done_; }

  void put_in_flight(std::size_t k, Decision& d) {
    if (may_alias(d.source)) {
      aliasing_source_pair_ = k;
    } else if (may_alias(d.new_name)) {
      aliasing_new_name_pair_ = k;
    }
    d.source_key = folded_hash(d.source);
    d.new_key = folded_hash(d.new_name);
    in_flight_.set(d.source_key, k);
    in_flight_.set(d.new_key, k);
  }

  void leave_flight(std::size_t k, const Decision& d) {
    in_flight_.erase_if(d.source_key, k);
    in_flight_.erase_if(d.new_key, k);
  }

  // True when the source of pair k is known to be there without a look at the disk: the folder's
  // reading showed it, no earlier pair names it, and no rename through a separator (which may
  // reach any entry under another path) was made since.
  bool known_present(std::size_t k) const {
    return listed_ != nullptr && !moved_through_path_ && listed_->listed(k);
  }

  // The checks before the rename, in the order they were always made; with the undo file, the
  // record of a pair to be renamed is written here.
  void decide(std::size_t k, Decision& d) {
    std::string& source = d.source;
    std::string& new_name = d.new_name;
    source.assign(list_.source(k));
    new_name_into(new_name, row_prefix_, source, list_.target(k));
    d.kind = ReasonKind::none;
    d.error_number = 0;
    d.detail.clear();
    // No separate look at the new name first: the no-replace rename itself refuses a taken one
    // (also one taken a moment ago), which sorts every pair into the same list as a look would.
    // A source known to be no folder is not looked at either: a failed rename tells whether it
    // was missing.
    d.renamed_without_look = access_.known_no_folder(source);
    const auto missing = [&] { return !access_.file_exists(source); };
    const auto verdict = [&](Verdict v, ReasonKind kind = ReasonKind::none) {
      d.verdict = v;
      d.kind = kind;
    };
    if (access_.beyond_forecast(source, new_name))
      return verdict(Verdict::cannot_rename, ReasonKind::unknown);
    if (!d.renamed_without_look && missing()) return verdict(Verdict::not_found);
    if (new_name.empty()) {
      if (d.renamed_without_look && missing()) return verdict(Verdict::not_found);
      return verdict(Verdict::cannot_rename, ReasonKind::empty_target);
    }
    // The file the run writes its undo lines into is never moved, nor anything onto its name.
    if (names_undo_file(source, undo_, access_) || names_undo_file(new_name, undo_, access_))
      return verdict(Verdict::cannot_rename, ReasonKind::undo_file);
    // A name the file system does not allow is never tried: some drivers refuse it only after
    // the file has left its old name (fusefat loses it). Nor is one the mount would keep under
    // another name, or only for Linux.
    if (NameReason forbidden = forbidden_name(access_.mount_kind(), fs::name_part(new_name))) {
      if (d.renamed_without_look && missing()) return verdict(Verdict::not_found);
      d.detail = std::move(forbidden.detail);
      return verdict(Verdict::cannot_rename, forbidden.kind);
    }
    verdict(Verdict::rename);
    if (journal_ == nullptr) return;
    // A record ahead of its rename must name a source that is there: turning back a rename
    // refused for a missing source would move a file the run never moved. The folder's reading
    // tells it for most names; whatever is there is left to the rename, as without the record
    // (a folder that moves is put back).
    if (d.renamed_without_look && !known_present(k) && !access_.file_id(source))
      return verdict(Verdict::not_found);
    // The undo lines, with the new name relative to the folder, reach the disk before the
    // rename, so no rename is ever without them.
    d.record_begin = journal_->written();
    if (const int error = journal_->record(new_name, source)) {
      d.error_number = error;
      return verdict(Verdict::unrecorded);
    }
    d.record_end = journal_->written();
  }

  // Sorts pair k into its result list, renaming its file when the checks allow.
  void carry_out(std::size_t k, const Decision& d) {
    results_.handled.add(d.source);
    switch (d.verdict) {
      case Verdict::not_found: results_.not_found.add(d.source); break;
      case Verdict::cannot_rename:
        results_.cannot_rename.add(d.source, d.kind, d.error_number, d.detail);
        break;
      case Verdict::unrecorded:
        // A file that takes no more lines ends the run here: every rename so far is recorded.
        results_.cannot_rename.add(d.source, ReasonKind::undo_not_written, d.error_number);
        throw cannot_write_file(undo_.path, d.error_number);
      case Verdict::rename:
        if (journal_ != nullptr) {
          if (const int error = journal_->wait_durable(d.record_end)) {
            results_.cannot_rename.add(d.source, ReasonKind::undo_not_written, error);
            throw cannot_write_file(undo_.path, error);
          }
          attempted_end_ = d.record_end;
        }
        rename(d);
        break;
    }
    if (pairs_ > 1) {
      const int position = static_cast<int>(k * 100 / (pairs_ - 1));
      if (position != shown_progress_) observer_.progress_changed(shown_progress_ = position);
    }
  }

  void rename(const Decision& d) {
    const std::string& source = d.source;
    const std::string& new_name = d.new_name;
    // A pair that does not go through, with a source never looked at, may be one whose source
    // is missing.
    const auto not_renamed = [&](int error_number) {
      if (d.renamed_without_look && !access_.file_exists(source)) {
        results_.not_found.add(source);
      } else {
        NameReason why = failure_reason(access_.mount_kind(), error_number, fs::name_part(new_name));
        results_.cannot_rename.add(source, why.kind, error_number, std::move(why.detail));
      }
    };
    const auto drop_record = [&] {
      if (journal_ != nullptr) journal_->drop(d.record_begin, d.record_end);
    };
    if (may_alias(source)) moved_through_path_ = true;
    int error = access_.rename_no_replace(source, new_name);
    // A new name that differs only in letter case may lead to the file itself.
    std::string stranded;
    if (error == EEXIST && source != new_name && compare_ignoring_case(source, new_name) == 0)
      error = access_.rename_spelling(source, new_name, stranded);
    if (!stranded.empty()) {
      results_.cannot_rename.add(source, ReasonKind::left_under_free_name, error, stranded);
      drop_record();
    } else if (error != 0) {
      not_renamed(error);
      drop_record();
    } else if (access_.file_exists(new_name)) {
      // Done only when the call succeeded and the file is there: a name taken meanwhile by
      // another program is neither overwritten nor counted.
      observer_.renamed_count_changed(++renamed_count_);
      results_.renamed.add(source);
    } else if (const int stuck = access_.rename_no_replace(new_name, source)) {
      // What moved is no file (a folder put in the file's place meanwhile) and cannot be put
      // back: it stays under the new name, and so do its undo lines, as the move did happen.
      results_.cannot_rename.add(source, ReasonKind::not_put_back, stuck);
    } else {
      results_.cannot_rename.add(source, ReasonKind::source_is_folder);
      drop_record();
    }
  }

  const RenameList& list_;
  std::string_view row_prefix_;
  std::size_t& renamed_count_;
  FileAccess& access_;
  const UndoChoice& undo_;
  UndoJournal* const journal_;
  const ListedSources* const listed_;  // with the undo file: the sources the reading showed
  bool moved_through_path_ = false;    // a rename of a source through a separator was attempted
  RunObserver& observer_;
  ResultLists& results_;
  const std::size_t pairs_;
  int shown_progress_ = -1;

  std::vector<Decision> decisions_;  // of the pairs checked and not yet renamed, by index % window
  std::size_t done_ = 0;             // the pairs sorted into their lists so far
  std::uint64_t attempted_end_ = 0;  // the end of the last record whose rename was attempted
  // The names of the pairs checked and not yet renamed, with the last such pair naming each.
  LastPairByKey in_flight_{2 * std::min(window, pairs_)};
  static constexpr std::size_t none = LastPairByKey::none;
  std::size_t aliasing_source_pair_ = none;    // the last pair whose source may lead elsewhere
  std::size_t aliasing_new_name_pair_ = none;  // the last pair whose new name may lead elsewhere
  std::string looked_at_;
};

void rename_pairs(const RenameList& list, std::string_view row_prefix, std::size_t& renamed_count,
                  FileAccess& access, const UndoChoice& undo, const ListedSources* listed,
                  RunObserver& observer, ResultLists& results) {
  PairRun(list, row_prefix, renamed_count, access, undo, listed, observer, results).run();
}

void run(const RenameList& list, const std::string& folder, std::size_t& renamed_count,
         bool create_undo_file, RunObserver& observer, ResultLists& results, FileAccess& access,
         UndoSave& save) {
  renamed_count = 0;
  observer.renamed_count_changed(0);
  results.clear_lists();
  // Every pair is handled and most are renamed: room for them at once, never grown twice over.
  results.handled.reserve(list.pair_count());
  results.renamed.reserve(list.pair_count());
  UndoChoice choice = choose_undo(folder, create_undo_file, observer, save);
  if (choice.go) {
    // With the undo file, the folder's reading tells which sources are there, so that a record
    // written ahead of its rename costs no look. A folder line without its final separator glues
    // its last part to every row: the rows are then no names of the reading.
    std::optional<ListedSources> listed;
    if (choice.journal && fs::row_prefix(folder).empty()) {
      listed.emplace(list);
      access.pass_entries_to([&listed](std::string_view name) { listed->seen(name); });
    }
    access.open_folder();
    if (listed) listed->done(access.entries_read());
    rename_pairs(list, fs::row_prefix(folder), renamed_count, access, choice,
                 listed ? &*listed : nullptr, observer, results);
    if (choice.journal) choice.journal->finish();
  }
  observer.progress_changed(0);
  observer.reread_chooser();
  results.set_totals();
}

}  // namespace

void begin_renaming(Workspace& workspace, bool create_undo_file, RunObserver& observer,
                    ResultLists& results, FileAccess& access, UndoSave& save) {
  run(workspace.list, workspace.folder, workspace.renamed_count, create_undo_file, observer,
      results, access, save);
}

void begin_renaming(Workspace& workspace, bool create_undo_file, RunObserver& observer,
                    ResultLists& results, FileAccess& access) {
  UndoSave real_file;
  begin_renaming(workspace, create_undo_file, observer, results, access, real_file);
}

void begin_renaming(Workspace& workspace, bool create_undo_file, RunObserver& observer,
                    ResultLists& results) {
  FolderAccess access(workspace.folder, workspace.list.pair_count());
  begin_renaming(workspace, create_undo_file, observer, results, access);
}

void forecast_renaming(const Workspace& workspace, bool create_undo_file, RunObserver& observer,
                       ResultLists& results) {
  std::size_t renamed_count = 0;  // the forecast leaves the caller's count alone
  ForecastAccess access(workspace.folder);
  run(workspace.list, workspace.folder, renamed_count, create_undo_file, observer, results, access,
      access);
}

void forecast_renaming(const Workspace& workspace, ResultLists& results) {
  RunObserver shows_nothing;  // without the undo file the run asks no question
  forecast_renaming(workspace, false, shows_nothing, results);
}

}  // namespace brismont
