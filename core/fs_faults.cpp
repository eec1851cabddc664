// SPDX-License-Identifier: MIT
#include "core/fs_faults.hpp"

#include <array>
#include <atomic>
#include <cstddef>

namespace brismont::fs {

namespace {
// One slot per kind of call; the undo file's syncs run on a thread of their own, hence atomics.
struct Failure {
  std::atomic<int> error_number{0};
  std::atomic<long> successes_left{0};
};
std::array<Failure, static_cast<std::size_t>(Call::read) + 1> failures;
std::atomic<bool> any_failure{false};
}  // namespace

void fail_call(Call call, int error_number, unsigned successes) {
  Failure& f = failures[static_cast<std::size_t>(call)];
  f.successes_left = static_cast<long>(successes);
  f.error_number = error_number;
  any_failure = true;
}

void clear_failures() {
  any_failure = false;
  for (Failure& f : failures) f.error_number = 0;
}

namespace detail {
int injected_failure(Call call) {
  if (!any_failure.load(std::memory_order_relaxed)) return 0;
  Failure& f = failures[static_cast<std::size_t>(call)];
  const int error_number = f.error_number;
  if (error_number == 0) return 0;
  return f.successes_left.fetch_sub(1) > 0 ? 0 : error_number;
}
}  // namespace detail

}  // namespace brismont::fs
