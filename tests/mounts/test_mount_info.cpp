// SPDX-License-Identifier: MIT
// What each kind of mount does with the calls a rename run makes: the facts the choice of a
// way to rename rests on. A change here (a new driver version) means that choice needs a look.
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "mounts/test_mount.hpp"

namespace brismont::test {
namespace {

struct KindFacts {
  const char* kind;
  int no_replace_error;  // what renameat2(RENAME_NOREPLACE) to a free name answers; 0 for success
  int link_error;        // what link(2) answers
};

void PrintTo(const KindFacts& facts, std::ostream* out) { *out << facts.kind; }

class MountInfo : public ::testing::TestWithParam<KindFacts> {};

int error_of(int result) { return result == 0 ? 0 : errno; }

TEST_P(MountInfo, AnswersTheCallsOfARenameAsKnown) {
  const KindFacts facts = GetParam();
  TestMount mount(facts.kind);
  if (!mount) GTEST_SKIP() << mount.skip_reason();
  const std::filesystem::path folder = mount.folder();
  std::ofstream(folder / "a") << "a";
  ASSERT_TRUE(std::filesystem::exists(folder / "a"));
  if (!mount.server_folder().empty()) {
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(mount.server_folder()) / "a"))
        << "the server keeps the share's files there";
  }

  EXPECT_EQ(error_of(::renameat2(AT_FDCWD, (folder / "a").c_str(), AT_FDCWD, (folder / "b").c_str(),
                                 RENAME_NOREPLACE)),
            facts.no_replace_error);
  const auto source = std::filesystem::exists(folder / "b") ? folder / "b" : folder / "a";
  EXPECT_EQ(error_of(::link(source.c_str(), (folder / "c").c_str())), facts.link_error);

  // The placeholder way: an exclusive create that the second time fails, then a plain rename
  // onto the placeholder.
  const int fd = ::open((folder / "p").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0) << strerror(errno);
  ::close(fd);
  EXPECT_EQ(error_of(::open((folder / "p").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600)), EEXIST);
  EXPECT_EQ(error_of(::rename(source.c_str(), (folder / "p").c_str())), 0);
  std::ifstream in(folder / "p");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "a");
}

INSTANTIATE_TEST_SUITE_P(
    , MountInfo,
    ::testing::Values(KindFacts{"exfat", EINVAL, EPERM}, KindFacts{"fat", EINVAL, EPERM},
                      KindFacts{"ntfs", EINVAL, 0}, KindFacts{"ntfs-ignore-case", EINVAL, 0},
                      KindFacts{"smbnetfs", EINVAL, EPERM},
                      // gvfs takes the flag, and keeps it only by looking first
                      KindFacts{"gvfs-smb", 0, EPERM}, KindFacts{"gvfs-nfs", 0, EPERM},
                      KindFacts{"bindfs", EINVAL, 0}),
    [](const auto& info) {
      std::string name = info.param.kind;
      for (char& c : name)
        if (c == '-') c = '_';
      return name;
    });

}  // namespace
}  // namespace brismont::test
