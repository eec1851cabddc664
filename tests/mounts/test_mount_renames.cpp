// SPDX-License-Identifier: MIT
// Rename runs on real mounts of other kinds: nothing replaced, everything renamed that can be,
// turned back exactly, and the dry run telling what the run does.
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/error.hpp"
#include "core/rename_run.hpp"
#include "failing_call.hpp"
#include "mounts/test_mount.hpp"
#include "run_recorder.hpp"

namespace brismont::test {
namespace {

namespace stdfs = std::filesystem;
using nlohmann::json;

std::string read_all(const stdfs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write(const stdfs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

std::string numbered(const char* prefix, std::size_t k, const char* suffix) {
  char name[64];
  std::snprintf(name, sizeof name, "%s%04zu%s", prefix, k, suffix);
  return name;
}

// The companion command's standard output and exit status.
struct Cli {
  int status = -1;
  std::string out;
};

Cli cli(const std::vector<std::string>& args) {
  std::string command = "'" BRISMONT_CLI "'";
  for (const std::string& a : args) command += " '" + a + "'";
  Cli result;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, got);
  const int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// What a run or a dry run sorted where, with the reasons.
json lists_of(const Cli& run) {
  json lists = json::parse(run.out);
  lists.erase("forecast");
  lists.erase("renamed_count");
  return lists;
}

// --- Many pairs with the undo file, and the dry run beside the run --------------------------

struct ManyPairs {
  const char* kind;
  std::size_t pairs;
  const char* new_prefix = "Holiday ";
};
void PrintTo(const ManyPairs& c, std::ostream* out) { *out << c.kind; }

class ManyPairsOnAMount : public ::testing::TestWithParam<ManyPairs> {};

// Every pair renamed but a taken name and names the mount would not keep; the dry run said so
// beforehand; the undo file puts every file back under its old name with its own content.
TEST_P(ManyPairsOnAMount, RunsAsForeseenAndTurnsBack) {
  const ManyPairs c = GetParam();
  TestMount mount(c.kind);
  if (!mount) GTEST_SKIP() << mount.skip_reason();
  // A subfolder, as on a camera card: the root of FAT16 holds too few entries.
  const stdfs::path folder = stdfs::path(mount.folder()) / "DCIM";
  stdfs::create_directory(folder);
  TempFolder here;
  const std::string list = (here / "list.txt").string();
  const std::string undo = (here / "run.ubk").string();
  {
    std::ofstream rows(list, std::ios::binary);
    for (std::size_t k = 0; k < c.pairs; ++k) {
      const std::string source = numbered("DSC", k, ".JPG");
      write(folder / source, source);
      rows << source << '\n' << numbered(c.new_prefix, k, "") << '\n';
    }
    write(folder / numbered(c.new_prefix, 3, ".JPG"), "another's file");  // taken: left alone
    write(folder / "extra.jpg", "extra.jpg");
    rows << "extra.jpg" << '\n' << "ends in a dot." << '\n';
  }
  const bool windows_names = mount.kind() != "gvfs-nfs" && mount.kind() != "bindfs";
  const Cli dry = cli({"run", "--folder", folder.string(), "--dry-run", "--json", list});
  const Cli run = cli({"run", "--folder", folder.string(), "--undo", undo, "--json", list});
  ASSERT_EQ(run.status, 1) << run.out.substr(0, 2000);  // the taken name: not every pair renamed
  const json ran = lists_of(run);
  const json foreseen = lists_of(dry);
  for (const auto& [list_name, rows] : ran.items())
    EXPECT_TRUE(foreseen[list_name] == rows) << list_name << " differs from the dry run's";
  if (windows_names) {
    EXPECT_EQ(ran["renamed"].size(), c.pairs - 1);
    EXPECT_EQ(ran["cannot_rename_reasons"],
              json::array({"name taken",
                           "this file system does not allow a name to end with a dot or a space"}))
        << ran["cannot_rename"].dump();
  } else {
    EXPECT_EQ(ran["renamed"].size(), c.pairs);
    EXPECT_EQ(ran["cannot_rename_reasons"], json::array({"name taken"}))
        << ran["cannot_rename"].dump();
  }
  for (std::size_t k = 0; k < c.pairs; ++k) {
    if (k == 3) continue;
    ASSERT_EQ(read_all(folder / numbered(c.new_prefix, k, ".JPG")), numbered("DSC", k, ".JPG"));
  }
  EXPECT_EQ(read_all(folder / numbered(c.new_prefix, 3, ".JPG")), "another's file");

  const Cli back = cli({"run", "--yes", "--json", undo});
  ASSERT_EQ(back.status, 0) << back.out.substr(0, 2000);
  std::size_t entries = 0;
  for (const auto& entry : stdfs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    ++entries;
    if (name == numbered(c.new_prefix, 3, ".JPG")) continue;
    ASSERT_EQ(read_all(entry.path()), name) << "no file of the run is left out or mixed up";
  }
  EXPECT_EQ(entries, c.pairs + 2) << "nothing made, nothing lost (no placeholder left)";
}

INSTANTIATE_TEST_SUITE_P(, ManyPairsOnAMount,
                         // fusefat's time grows steeply with a folder's entries (each new one,
                         // as every pair's reservation is, takes it 0.9 s among 1,000: 1,000 pairs
                         // take 15 minutes), and after renames in a folder it fails to make long
                         // names that need a "~1" short name: names of a camera's kind
                         ::testing::Values(ManyPairs{"exfat", 1000}, ManyPairs{"fat", 300, "IMG_"},
                                           ManyPairs{"ntfs", 300}, ManyPairs{"smbnetfs", 300},
                                           ManyPairs{"gvfs-smb", 300}, ManyPairs{"gvfs-nfs", 300}),
                         [](const auto& info) {
                           std::string name = info.param.kind;
                           for (char& ch : name)
                             if (ch == '-') ch = '_';
                           return name;
                         });

// --- Another program on the server creates the new names meanwhile ----------------------------

class ServerRace : public ::testing::TestWithParam<const char*> {};

// What the server's folder saw, in order, for the timeline of a pair that went wrong: the
// kernel's notices of its entries, taken as they come (a few microseconds late).
class ServerWatch {
 public:
  struct Event {
    std::chrono::steady_clock::time_point at;
    std::uint32_t mask;
    std::string name;
  };

  explicit ServerWatch(const std::filesystem::path& folder)
      : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ < 0) return;
    ::inotify_add_watch(fd_, folder.c_str(),
                        IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_OPEN |
                            IN_CLOSE_WRITE | IN_CLOSE_NOWRITE | IN_MODIFY);
    reader_ = std::thread([this] { read(); });
  }
  ~ServerWatch() { stop(); }
  void stop() {
    if (reader_.joinable()) {
      stop_ = true;
      reader_.join();
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  // The events of the names, each with its time after `zero` in microseconds.
  std::string timeline(const std::set<std::string>& names,
                       std::chrono::steady_clock::time_point zero) const {
    static constexpr std::pair<std::uint32_t, const char*> kinds[] = {
        {IN_CREATE, "create"},     {IN_DELETE, "delete"},          {IN_MOVED_FROM, "moved from"},
        {IN_MOVED_TO, "moved to"}, {IN_OPEN, "open"},              {IN_CLOSE_WRITE, "close written"},
        {IN_MODIFY, "write"},      {IN_CLOSE_NOWRITE, "close read"}};
    std::string out;
    for (const Event& e : events_) {
      if (!names.contains(e.name)) continue;
      out += "  " +
             std::to_string(
                 std::chrono::duration_cast<std::chrono::microseconds>(e.at - zero).count()) +
             " us " + e.name;
      for (const auto& [bit, text] : kinds)
        if (e.mask & bit) out += std::string(" ") + text;
      out += '\n';
    }
    return out;
  }

 private:
  void read() {
    alignas(inotify_event) char buffer[64 * 1024];
    while (true) {
      pollfd p{fd_, POLLIN, 0};
      const bool stopping = stop_;
      if (::poll(&p, 1, stopping ? 0 : 50) <= 0) {
        if (stopping) return;
        continue;
      }
      const ssize_t got = ::read(fd_, buffer, sizeof buffer);
      const auto now = std::chrono::steady_clock::now();
      for (ssize_t at = 0; at < got;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        events_.push_back({now, e->mask, e->len ? std::string(e->name) : std::string()});
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
  }

  int fd_;
  std::atomic<bool> stop_ = false;
  std::vector<Event> events_;
  std::thread reader_;
};

// The server's side creates, with an exclusive create as any program that must not clobber a
// file, the new name of every third pair a few milliseconds after the previous pair's source
// vanished: the moment the run turns to that pair. Whoever comes first keeps the name; nothing
// of the other program's is replaced, no source is lost, and no pair is reported renamed that
// is not under its new name.
TEST_P(ServerRace, ReplacesNothingAndLosesNoSource) {
  TestMount mount(GetParam());
  if (!mount) GTEST_SKIP() << mount.skip_reason();
  constexpr std::size_t pairs = 1500;
  const stdfs::path folder = mount.folder();
  const stdfs::path server = mount.server_folder();
  std::vector<std::string> rows;
  for (std::size_t k = 0; k < pairs; ++k) {
    const std::string source = numbered("s", k, ".jpg");
    write(server / source, source);
    rows.push_back(source);
    rows.push_back(numbered("n", k, ".jpg"));
  }
  std::atomic<bool> stop = false;
  std::vector<std::size_t> made;  // the pairs whose new name the other program made
  std::map<std::size_t, std::chrono::steady_clock::time_point> tried;  // when it created each
  ServerWatch watch(server);
  std::thread other([&] {
    std::mt19937 random(28);
    for (std::size_t k = 3; k < pairs && !stop; k += 3) {
      const stdfs::path before = server / numbered("s", k - 1, ".jpg");
      while (!stop && ::access(before.c_str(), F_OK) == 0)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 6000));
      const stdfs::path name = server / numbered("n", k, ".jpg");
      const auto before_create = std::chrono::steady_clock::now();
      const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      tried[k] = before_create;
      if (fd < 0) continue;  // the run was first
      ASSERT_EQ(::write(fd, "other", 5), 5);
      ::close(fd);
      made.push_back(k);
    }
  });
  Workspace workspace;
  workspace.folder = folder.string() + "/";
  workspace.list.assign(rows);
  ResultLists results;
  RunRecorder recorder;
  try {
    begin_renaming(workspace, false, recorder, results);
  } catch (...) {
    stop = true;
    other.join();
    throw;
  }
  stop = true;
  other.join();
  watch.stop();

  ASSERT_FALSE(made.empty()) << "the other program never came first: no race was run";
  std::cout << "the other program made " << made.size() << " of the " << (pairs - 1) / 3
            << " new names it went for\n";
  for (const std::size_t k : made)
    EXPECT_EQ(read_all(server / numbered("n", k, ".jpg")), "other")
        << "pair " << k << "; on the server, from the other program's create on:\n"
        << watch.timeline({numbered("s", k, ".jpg"), numbered("n", k, ".jpg")}, tried[k]);
  const std::vector<std::string> renamed = results.renamed.rows();
  const std::set<std::string> renamed_set(renamed.begin(), renamed.end());
  for (std::size_t k = 0; k < pairs; ++k) {
    const std::string source = numbered("s", k, ".jpg");
    const stdfs::path now =
        renamed_set.contains(source) ? server / numbered("n", k, ".jpg") : server / source;
    ASSERT_EQ(read_all(now), source) << "pair " << k;
  }
  EXPECT_EQ(renamed.size() + made.size(), pairs) << "every other pair was renamed";
}

INSTANTIATE_TEST_SUITE_P(, ServerRace, ::testing::Values("gvfs-smb", "gvfs-nfs"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& ch : name)
                             if (ch == '-') ch = '_';
                           return name;
                         });

// --- A mount that cannot rename without risk -------------------------------------------------

// Where neither a link nor a move onto a placeholder works, the run stops before its first
// rename, with one message that names the mount and why.
TEST(MountWithoutAWay, RefusesTheRunBeforeItsFirstRename) {
  TestMount mount("fat");  // no links; the move onto a file is made to fail
  if (!mount) GTEST_SKIP() << mount.skip_reason();
  const stdfs::path folder = mount.folder();
  write(folder / "a.jpg", "a");
  Workspace workspace;
  workspace.folder = folder.string() + "/";
  workspace.list.assign({"a.jpg", "b"});
  ResultLists results;
  RunRecorder recorder;
  FailingCall refused(fs::Call::rename, EPERM);
  try {
    begin_renaming(workspace, false, recorder, results);
    ADD_FAILURE() << "the run went ahead";
  } catch (const Error& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find(mount.folder() + " (FAT through FUSE)"), std::string::npos) << message;
    EXPECT_NE(message.find("Operation not permitted"), std::string::npos) << message;
  }
  EXPECT_EQ(results.handled.size(), 0u);
  EXPECT_EQ(read_all(folder / "a.jpg"), "a");
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : stdfs::directory_iterator(folder)) ++entries;
  EXPECT_EQ(entries, 1u) << "the trial leaves no file behind";
}

// On a FUSE mount of a kind not known here, only trying tells whether it can rename without
// replacing: the dry run says so for each pair, and the run then renames.
TEST(UnknownFuseMount, DryRunSaysUnknownAndTheRunRenames) {
  TestMount mount("bindfs");
  if (!mount) GTEST_SKIP() << mount.skip_reason();
  const stdfs::path folder = mount.folder();
  write(folder / "a.jpg", "a");
  Workspace workspace;
  workspace.folder = folder.string() + "/";
  workspace.list.assign({"a.jpg", "b"});
  ResultLists forecast;
  forecast_renaming(workspace, forecast);
  ASSERT_EQ(forecast.cannot_rename.size(), 1u);
  EXPECT_EQ(forecast.cannot_rename.entries()[0].kind, ReasonKind::unknown);
  ResultLists results;
  RunRecorder recorder;
  begin_renaming(workspace, false, recorder, results);
  EXPECT_EQ(results.renamed.rows(), std::vector<std::string>{"a.jpg"});
  EXPECT_EQ(read_all(folder / "b.jpg"), "a");
}

}  // namespace
}  // namespace brismont::test
