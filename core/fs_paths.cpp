// SPDX-License-Identifier: MIT
#include "core/fs.hpp"

#include <array>
#include <atomic>
#include <filesystem>
#include <system_error>

namespace brismont::fs {

namespace {
constexpr char separator = '/';

std::size_t after_last_separator(std::string_view path) {
  const std::size_t last = path.rfind(separator);
  return last == std::string_view::npos ? 0 : last + 1;
}
}  // namespace

bool is_separator(char c) { return c == separator; }

std::string_view extension(std::string_view path) {
  const std::size_t start = after_last_separator(path);
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || dot < start) return {};
  return path.substr(dot);
}

std::string_view name_part(std::string_view path) {
  return path.substr(after_last_separator(path));
}

std::string_view folder_part(std::string_view path) {
  return path.substr(0, after_last_separator(path));
}

std::string absolute(const std::string& path) {
  const std::filesystem::path p(path);
  if (p.is_absolute()) return path;
  std::error_code ec;
  const std::filesystem::path cwd = std::filesystem::current_path(ec);
  if (ec) return path;
  return with_separator(cwd.string()) + path;
}

std::string with_separator(std::string folder) {
  if (!folder.empty() && !is_separator(folder.back())) folder += separator;
  return folder;
}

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
