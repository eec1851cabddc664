// SPDX-License-Identifier: MIT
#include "core/folder_access.hpp"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

#include "core/case_fold.hpp"

namespace brismont {

namespace {

std::u32string folded(std::string_view name) {
  std::u32string key;
  for (std::size_t pos = 0; pos < name.size();) key.push_back(fold_case(next_character(name, pos)));
  return key;
}

// Processors this process may run on: a helper that waits by spinning needs one of its own.
unsigned usable_processors() {
#ifdef __linux__
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
#endif
  return std::thread::hardware_concurrency();
}

void spin_pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

}  // namespace

// Makes one look at a time on a thread of its own. Looks come every few tens of microseconds
// during a run, so the thread spins between them rather than sleeping, and sleeps once none
// has come for a while. A look it has not picked up yet is taken back and made by the run
// itself, so the run never waits for the thread to wake.
class FolderAccess::Looker {
 public:
  explicit Looker(const fs::Folder& folder) : folder_(folder), thread_([this] { serve(); }) {}

  ~Looker() {
    int state = state_.load(std::memory_order_acquire);
    for (;;) {
      if (state == working) {
        spin_pause();
        state = state_.load(std::memory_order_acquire);
      } else if (state_.compare_exchange_weak(state, stopping, std::memory_order_acq_rel)) {
        break;
      }
    }
    state_.notify_one();
    thread_.join();
  }

  void start(const std::string& path) {
    path_ = path;
    state_.store(asked, std::memory_order_release);
    state_.notify_one();
  }

  bool answer() {
    int state = asked;
    if (state_.compare_exchange_strong(state, idle, std::memory_order_acq_rel))
      return folder_.file_exists(path_);
    for (int spins = 0; state_.load(std::memory_order_acquire) != answered; ++spins) {
      if (spins < 4096) {
        spin_pause();
      } else {
        std::this_thread::yield();  // the thread lost its processor in the middle of a look
      }
    }
    state_.store(idle, std::memory_order_relaxed);
    return answer_;
  }

 private:
  enum : int { idle, asked, working, answered, stopping };
  static constexpr auto spin_time = std::chrono::microseconds(500);

  void serve() {
    for (;;) {
      int state = state_.load(std::memory_order_acquire);
      const auto spin_until = std::chrono::steady_clock::now() + spin_time;
      for (unsigned spins = 1; state != asked && state != stopping; ++spins) {
        if (spins % 64 == 0 && std::chrono::steady_clock::now() > spin_until) break;
        spin_pause();
        state = state_.load(std::memory_order_acquire);
      }
      if (state == stopping) return;
      if (state != asked) {
        state_.wait(state, std::memory_order_acquire);
        continue;
      }
      if (!state_.compare_exchange_strong(state, working, std::memory_order_acq_rel)) continue;
      answer_ = folder_.file_exists(path_);
      state_.store(answered, std::memory_order_release);
    }
  }

  const fs::Folder& folder_;
  std::string path_;     // written by the run before `asked`, read by the thread after it
  bool answer_ = false;  // written by the thread before `answered`
  std::atomic<int> state_{idle};
  std::thread thread_;   // last, so that it starts once everything above is made
};

FolderAccess::FolderAccess(const std::string& folder, std::size_t pairs) : folder_(folder) {
  // One read of the folder costs less than a look per source when the list covers a good part
  // of it; a folder much larger than the list is not read.
  std::vector<std::string> folders;
  if (pairs >= 256 && folder_.read_folder_names(folders, 4 * pairs)) {
    listed_ = true;
    for (const std::string& name : folders) folders_.insert(folded(name));
    if (usable_processors() >= 2) looker_ = std::make_unique<Looker>(folder_);
  }
}

FolderAccess::~FolderAccess() = default;

bool FolderAccess::known_no_folder(const std::string& path) {
  if (!listed_) return false;
  const std::string_view name = folder_.direct_name(path);
  // Folders are compared ignoring case, so that on a file system that ignores it another
  // spelling of a folder's name is still looked at before anything is renamed.
  return !name.empty() && (folders_.empty() || !folders_.contains(folded(name)));
}

void FolderAccess::look_for_arrival(const std::string& path) {
  if (looker_) {
    looker_->start(path);
  } else {
    FileAccess::look_for_arrival(path);
  }
}

bool FolderAccess::arrived() { return looker_ ? looker_->answer() : FileAccess::arrived(); }

}  // namespace brismont
