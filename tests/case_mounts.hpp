// SPDX-License-Identifier: MIT
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/temp_folder.hpp"

namespace brismont::test {

/// The case-insensitive mounts a desktop gives, served here by FUSE over an image of the test's own.
enum class CaseMountKind { exfat_fuse, fusefat, lowntfs_ignore_case };

/// A file system of one kind made in a fresh image and mounted under a temporary folder;
/// unmounted and removed at the end. Needs root (loop devices, FUSE) and the kind's programs.
class CaseMount {
 public:
  /// The mount, or nothing with `why_not` saying what the machine lacks.
  static std::unique_ptr<CaseMount> start(CaseMountKind kind, std::string& why_not) {
    if (::geteuid() != 0) {
      why_not = "needs root for loop devices and FUSE mounts";
      return nullptr;
    }
    if (!std::filesystem::exists("/dev/fuse")) {
      why_not = "needs /dev/fuse";
      return nullptr;
    }
    std::unique_ptr<CaseMount> m(new CaseMount(kind));
    for (const auto& [program, package] : m->programs()) {
      if (!on_path(program)) {
        why_not = "needs " + program + " (Debian package " + package + ")";
        return nullptr;
      }
    }
    if (!m->make_and_mount(why_not)) return nullptr;
    return m;
  }

  ~CaseMount() {
    unmount();
    if (!loop_.empty()) run("losetup -d " + loop_);
  }
  CaseMount(const CaseMount&) = delete;
  CaseMount& operator=(const CaseMount&) = delete;

  /// The mounted folder, ending with the separator.
  std::string folder() const { return (scratch_ / "mnt").string() + "/"; }

  /// The names as the file system stores them, sorted. lowntfs-3g with ignore_case lists every
  /// name in lower case, so its image is mounted once without that option to read them.
  std::vector<std::string> stored_names() {
    if (kind_ == CaseMountKind::lowntfs_ignore_case) {
      unmount();
      std::vector<std::string> names;
      if (mount_by("ntfs-3g -o ro " + quoted(image()) + " " + quoted(mount_point())))
        names = listing();
      unmount();
      mount();
      return names;
    }
    return listing();
  }

 private:
  explicit CaseMount(CaseMountKind kind) : kind_(kind) {}

  std::vector<std::pair<std::string, std::string>> programs() const {
    switch (kind_) {
      case CaseMountKind::exfat_fuse:
        return {{"mkfs.exfat", "exfatprogs"}, {"mount.exfat-fuse", "exfat-fuse"},
                {"losetup", "mount"}};
      case CaseMountKind::fusefat: return {{"mkfs.vfat", "dosfstools"}, {"fusefat", "fusefat"}};
      case CaseMountKind::lowntfs_ignore_case:
        return {{"mkntfs", "ntfs-3g"}, {"lowntfs-3g", "ntfs-3g"}, {"ntfs-3g", "ntfs-3g"}};
    }
    return {};
  }

  static bool on_path(const std::string& program) {
    return run("command -v " + program + " >/dev/null 2>&1") == 0;
  }
  static std::string quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }
  static int run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
  }
  std::filesystem::path image() const { return scratch_ / "disk.img"; }
  std::filesystem::path mount_point() const { return scratch_ / "mnt"; }

  bool make_and_mount(std::string& why_not) {
    std::filesystem::create_directory(mount_point());
    const std::string img = quoted(image());
    std::string make = "truncate -s 48M " + img + " && ";
    switch (kind_) {
      case CaseMountKind::exfat_fuse: make += "mkfs.exfat " + img; break;
      case CaseMountKind::fusefat: make += "mkfs.vfat " + img; break;
      case CaseMountKind::lowntfs_ignore_case: make += "mkntfs -F -Q " + img; break;
    }
    if (run(make) != 0) {
      why_not = "cannot make the file system: " + make;
      return false;
    }
    if (kind_ == CaseMountKind::exfat_fuse) {
      // exfat-fuse takes block devices only.
      const std::string command = "losetup -f --show " + img;
      if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char line[256] = {};
        if (std::fgets(line, sizeof line, pipe)) loop_ = line;
        ::pclose(pipe);
      }
      loop_.erase(std::remove(loop_.begin(), loop_.end(), '\n'), loop_.end());
      if (loop_.empty()) {
        why_not = "no free loop device";
        return false;
      }
    }
    if (!mount()) {
      why_not = "the mount failed";
      return false;
    }
    return true;
  }

  bool mount() {
    const std::string at = quoted(mount_point());
    std::string command;
    switch (kind_) {
      case CaseMountKind::exfat_fuse: command = "mount.exfat-fuse " + loop_ + " " + at; break;
      case CaseMountKind::fusefat: command = "fusefat -o rw+ " + quoted(image()) + " " + at; break;
      case CaseMountKind::lowntfs_ignore_case:
        command = "lowntfs-3g -o ignore_case,windows_names " + quoted(image()) + " " + at;
        break;
    }
    return mount_by(command);
  }

  bool is_mounted() const { return run("mountpoint -q " + quoted(mount_point())) == 0; }

  // The daemon of a mount just ended may still hold the image for a moment (ntfs-3g then
  // refuses it as in use, or mounts it and says it failed): tried again until it is mounted,
  // judged by the mount table, never by the program's status alone.
  bool mount_by(const std::string& command) {
    for (int attempt = 0; attempt < 100 && !is_mounted(); ++attempt) {
      if (attempt > 0) ::usleep(50'000);
      run(command);
    }
    mounted_ = is_mounted();
    return mounted_;
  }

  void unmount() {
    const std::string at = quoted(mount_point());
    for (int attempt = 0; attempt < 100 && is_mounted(); ++attempt)
      run("fusermount -u " + at + " || umount " + at);
    mounted_ = false;
  }

  std::vector<std::string> listing() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(mount_point()))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  CaseMountKind kind_;
  TempFolder scratch_;
  std::string loop_;
  bool mounted_ = false;
};

}  // namespace brismont::test
