// SPDX-License-Identifier: MIT
#pragma once

// A real mount of another kind (exFAT, FAT, NTFS through FUSE; SMB and NFS through local
// servers) for a GoogleTest test, started and taken down by tests/mounts/test_mounts.py.
//
//   brismont::test::TestMount mount("exfat");
//   if (!mount) GTEST_SKIP() << mount.skip_reason();
//   ... mount.folder() ...
//
// A binary that uses it is built with BRISMONT_TEST_MOUNTS (the script's path) and
// BRISMONT_TEST_PYTHON defined; brismont_add_mount_test in tests/CMakeLists.txt does that.

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace brismont::test {

class TestMount {
 public:
  /// Mounts a kind of test_mounts.py ("exfat", "fat", "ntfs", "ntfs-ignore-case", "smbnetfs",
  /// "gvfs-smb", "gvfs-nfs", "bindfs"). Where the machine cannot, the mount is false and
  /// skip_reason() says why; a mount that should work and fails throws std::runtime_error.
  explicit TestMount(const std::string& kind) : kind_(kind) {
    std::string pattern = (std::filesystem::temp_directory_path() / "brismont-mount-XXXXXX");
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    state_ = pattern;
    const std::string command = quoted(BRISMONT_TEST_PYTHON) + " " + quoted(BRISMONT_TEST_MOUNTS) +
                                " up " + quoted(kind) + " " + quoted(state_) + " --owner " +
                                std::to_string(::getpid());
    std::string out;
    const int status = run(command, out);
    if (status == 77) {
      skip_ = out.empty() ? kind + ": cannot be mounted here" : out;
      while (!skip_.empty() && skip_.back() == '\n') skip_.pop_back();
      remove_state();
      return;
    }
    if (status != 0) {
      remove_state();
      throw std::runtime_error(kind + " could not be mounted (status " + std::to_string(status) +
                               "): " + out);
    }
    const std::size_t line = out.find('\n');
    folder_ = out.substr(0, line);
    if (line != std::string::npos) {
      server_folder_ = out.substr(line + 1);
      while (!server_folder_.empty() && server_folder_.back() == '\n') server_folder_.pop_back();
    }
    mounted_ = true;
  }

  ~TestMount() {
    if (mounted_) {
      std::string ignored;
      run(quoted(BRISMONT_TEST_PYTHON) + " " + quoted(BRISMONT_TEST_MOUNTS) + " down " +
              quoted(state_),
          ignored);
    }
    remove_state();
  }
  TestMount(const TestMount&) = delete;
  TestMount& operator=(const TestMount&) = delete;

  explicit operator bool() const { return mounted_; }
  const std::string& kind() const { return kind_; }
  const std::string& skip_reason() const { return skip_; }
  /// The folder to work in, on the mount, without a final separator.
  const std::string& folder() const { return folder_; }
  /// The same folder as the server keeps it on its own disk; empty for the image kinds.
  const std::string& server_folder() const { return server_folder_; }

 private:
  static std::string quoted(const std::string& text) {
    std::string q = "'";
    for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
  }
  // Runs a command, its standard output into `out`; its exit status, or -1.
  static int run(const std::string& command, std::string& out) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void remove_state() {
    std::error_code ec;
    std::filesystem::remove_all(state_, ec);
  }

  std::string kind_;
  std::string state_;
  std::string folder_;
  std::string server_folder_;
  std::string skip_;
  bool mounted_ = false;
};

}  // namespace brismont::test
