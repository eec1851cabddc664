// SPDX-License-Identifier: MIT
#include "core/folder_listing.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "temp_folder.hpp"
#include "tests/expect_error.hpp"

namespace brismont {
namespace {

using Names = std::vector<std::string>;

TEST(FolderListing, PatternTable) {
  struct Case {
    const char* pattern;
    std::string name;
    bool expected;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"", "a", false},
      {"*", "a", true},
      {"*", "no dot", true},
      {"a*b*c", "aXbYc", true},
      {"a*b*c", "abcabc", true},
      {"a*b*c", "aXbY", false},
      {"*.txt", "a.TXT", true},
      {"*.txt", "txt", false},
      {"*.txt", "a.txt.bak", false},
      {"ДОМ*", "дом.txt", true},
      {"?", "ж", true},
      {"??", "ж", false},
      {"?", "ab", false},
      {"?.txt", "€.txt", true},
      {"a?c", "a\xFF" "c", true},  // a byte that is not UTF-8 is one character
      {"*.*", "readme", true},
      {"*.*", "a.b.c", true},
      {"name.*", "name", true},
      {"name.*", "NAME.txt", true},
      {"name.*", "names", false},
      {"*.tar.*", "a.tar", true},
      {"a*.*", "ab", true},
      {" *.txt", "a.txt", false},  // patterns are not trimmed
      {"*a*a*a*a*a*a*a*a*a*b", std::string(200, 'a'), false},  // no exponential backtracking
  };
  // clang-format on
  for (const Case& c : cases)
    EXPECT_EQ(matches_pattern(c.pattern, c.name), c.expected)
        << '"' << c.pattern << "\" against " << testing::PrintToString(c.name);
}

// What counts is the kind of entry, not its name: the folder, the pipe and two of the links are
// named so that "*.txt" would let them through.
TEST(FolderListing, ListsOnlyVisibleFiles) {
  test::TempFolder dir;
  for (const char* name : {"b.txt", "A.txt", "c.DAT", "noext", ".hidden", ".hidden.txt", "ro.txt"})
    dir.write(name);
  // This replaces the permission bits, leaving the file without write permission; it must still be
  // listed.
  std::filesystem::permissions(dir / "ro.txt", std::filesystem::perms::owner_read |
                                                   std::filesystem::perms::group_read |
                                                   std::filesystem::perms::others_read);
  std::filesystem::create_directory(dir / "sub.txt");
  // The folder has to exist first, as writing a file does not create it. The inner name fits the
  // mask too, so it would appear if the listing went into subfolders.
  dir.write("sub.txt/inner.txt");
  // ASSERT, because without the pipe the expected lists would still match and prove nothing about
  // it.
  ASSERT_EQ(mkfifo((dir / "pipe.txt").c_str(), 0600), 0);
  // A relative target is resolved from the folder holding the link, so this reaches the b.txt
  // written above. A link is judged by what it leads to: this one is listed, the dangling one and
  // the one to a folder are not.
  std::filesystem::create_symlink("b.txt", dir / "link.txt");
  std::filesystem::create_symlink("missing.txt", dir / "dangling.txt");
  std::filesystem::create_symlink("sub.txt", dir / "dirlink.txt");

  EXPECT_EQ(list_folder(dir.folder(), "*.*"),
            (Names{"A.txt", "b.txt", "c.DAT", "link.txt", "noext", "ro.txt"}));
  // The folder as the chooser may hand it over, without its separator.
  EXPECT_EQ(list_folder(dir.path().string(), "*.txt"),
            (Names{"A.txt", "b.txt", "link.txt", "ro.txt"}));
}

// Patterns are separated by ";" and a file appears once for each one that lets it through, so
// "*.jpg;*.JPG" gives the four pictures twice. In "*.jpg; *.jpg" the blank belongs to the second
// pattern, which therefore fits only " z.jpg": that name comes twice, the others once.
TEST(FolderListing, MaskTable) {
  test::TempFolder dir;
  for (const char* name :
       {"b.txt", "A.txt", "C.TXT", "x.jpg", "Y.JPG", " z.jpg", "readme", "readme.md", "арбуз.txt",
        "Борщ.txt", "вода.JPG", "ж.txt", "жж.txt", "été.txt", "Zeta.txt"})
    dir.write(name);
  struct Case {
    const char* mask;
    Names expected;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"*.txt", {"A.txt", "b.txt", "C.TXT", "Zeta.txt", "été.txt", "арбуз.txt", "Борщ.txt", "ж.txt", "жж.txt"}},
      {"*.JPG", {" z.jpg", "x.jpg", "Y.JPG", "вода.JPG"}},
      {"*.jpg;readme*", {" z.jpg", "readme", "readme.md", "x.jpg", "Y.JPG", "вода.JPG"}},
      {"*.jpg;*.JPG", {" z.jpg", " z.jpg", "x.jpg", "x.jpg", "Y.JPG", "Y.JPG", "вода.JPG", "вода.JPG"}},
      {"*.jpg; *.jpg", {" z.jpg", " z.jpg", "x.jpg", "Y.JPG", "вода.JPG"}},
      {"readme.*", {"readme", "readme.md"}},
      {"?.txt", {"A.txt", "b.txt", "C.TXT", "ж.txt"}},
      {"Б*;А*", {"арбуз.txt", "Борщ.txt"}},  // Cyrillic "А", which Latin "A.txt" is not
      {"", {}},
      {";", {}},
      {"*.none", {}},
  };
  // clang-format on
  for (const Case& c : cases)
    EXPECT_EQ(list_folder(dir.folder(), c.mask), c.expected) << '"' << c.mask << '"';
}

TEST(FolderListing, NamesEqualIgnoringCaseKeepOneOrder) {
  test::TempFolder dir;
  // Needs a file system that tells letter case apart; elsewhere "b.txt" and "B.txt" would be one
  // file.
  for (const char* name : {"b.txt", "B.txt", "a.txt", "Ж.txt", "ж.txt"}) dir.write(name);
  // Names that differ only in case fall back to byte order, "B" (42) before "b" (62) and "Ж" (D0
  // 96) before "ж" (D0 B6). The mask lists each file twice, and the copies must stay side by side.
  EXPECT_EQ(list_folder(dir.folder(), "*;*"), (Names{"a.txt", "a.txt", "B.txt", "B.txt", "b.txt",
                                                     "b.txt", "Ж.txt", "Ж.txt", "ж.txt", "ж.txt"}));
}

TEST(FolderListing, UnreadableFolderThrows) {
  test::TempFolder dir;
  dir.write("file.txt");
  // The second path exists but is a file, so existence alone is not enough.
  for (const std::string& folder : {dir.folder() + "missing/", (dir / "file.txt").string()}) {
    // The text is copied into a string, so it does not depend on how long the error object lives.
    const std::string text = test::error_of([&] { list_folder(folder, "*.*"); }).what();
    EXPECT_TRUE(text.starts_with("Cannot read folder " + folder + ": ")) << text;
  }
}

// A link to a folder counts as a folder and is listed under its own name.
TEST(FolderListing, SubfoldersAreTheVisibleFoldersSorted) {
  test::TempFolder dir;
  for (const char* name : {"b", "A", "ж", "Я", ".hidden", "c.d"})
    std::filesystem::create_directory(dir / name);
  dir.write("file");
  std::filesystem::create_symlink("b", dir / "link");
  std::filesystem::create_symlink("missing", dir / "dangling");
  std::filesystem::create_symlink("file", dir / "filelink");
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  EXPECT_EQ(list_subfolders(dir.folder()), (Names{"A", "b", "c.d", "link", "ж", "Я"}));
  // A folder without subfolders gives an empty list, whereas a missing one throws, so a caller can
  // tell the two apart. This path also lacks its closing separator.
  EXPECT_EQ(list_subfolders(dir.folder() + "A"), Names{});
  EXPECT_THROW(list_subfolders(dir.folder() + "missing/"), Error);
}

TEST(FolderListing, FolderRowsAreThePathLevelsThenTheSubfolders) {
  test::TempFolder dir;
  std::filesystem::create_directories(dir / "x y/B");
  std::filesystem::create_directories(dir / "x y/a");
  // Must not show up in the rows: only direct subfolders of the chosen folder are listed.
  std::filesystem::create_directories(dir / "x y/a/deeper");
  const std::string top = dir.folder() + "x y/";
  // The levels are worked out here because the depth of the temporary directory differs between
  // machines.
  std::vector<FolderRow> expected;
  std::string path = "/";
  // Added by hand, since relative_path() below leaves out the root.
  expected.push_back({"/", "/", 0, true});
  for (const auto& part : std::filesystem::path(top).relative_path()) {
    // A path that ends with a separator yields an empty last element.
    if (part.empty()) continue;
    path += part.string() + "/";
    // The size before the row is added is its depth. For /tmp/t/x y/ the rows get "/" 0, "tmp" 1,
    // "t" 2 and "x y" 3.
    expected.push_back({part.string(), path, expected.size(), true});
  }
  // Taken once, before the subfolders are added, so that both get the same depth, 4 in that
  // example.
  const std::size_t depth = expected.size();
  expected.push_back({"a", top + "a/", depth, false});
  expected.push_back({"B", top + "B/", depth, false});
  // Rows become text so that they can be compared and a failure shows them in readable form.
  const auto as_text = [](const std::vector<FolderRow>& rows) {
    std::vector<std::string> text;
    for (const FolderRow& r : rows)
      text.push_back(r.name + "|" + r.path + "|" + std::to_string(r.depth) +
                     (r.level ? "|level" : ""));
    return text;
  };
  // The same rows whether the folder ends with its separator or not.
  for (const std::string& folder : {top, top.substr(0, top.size() - 1)})
    EXPECT_EQ(as_text(folder_rows(folder)), as_text(expected)) << folder;
  // Only the first row is known in advance; the rest depends on the machine.
  EXPECT_EQ(as_text(folder_rows("/")).front(), "/|/|0|level");
  EXPECT_THROW(folder_rows(top + "missing/"), Error);
}

// The nearest parent comes first and the folder itself is left out. No entry is repeated: from
// /home/u/Photos/ the parents already give /home/u/, so home is not added after /home/. An empty
// home adds nothing. Results end with one separator, but doubled ones at the start stay, as
// "//a//b//" giving "//a/" shows.
TEST(FolderListing, FallbackFoldersAreTheParentsThenHomeThenTheRoot) {
  struct Case {
    const char* folder;
    const char* home;
    Names expected;
  };
  // clang-format off
  const Case cases[] = {
      {"/a/b/c/", "/home/u", {"/a/b/", "/a/", "/home/u/", "/"}},
      {"/a/b/c", "/home/u/", {"/a/b/", "/a/", "/home/u/", "/"}},
      {"//a//b//", "/home/u", {"//a/", "/home/u/", "/"}},
      {"/home/u/Photos/", "/home/u", {"/home/u/", "/home/", "/"}},  // home once, where it stands
      {"/a/", "/", {"/"}},
      {"/a/", "", {"/"}},
      {"/", "/home/u", {"/home/u/", "/"}},
      {"", "/home/u", {"/home/u/", "/"}},  // no start folder known
      {"/ж x/€/", "/home/u", {"/ж x/", "/home/u/", "/"}},
  };
  // clang-format on
  for (const Case& c : cases)
    EXPECT_EQ(fallback_folders(c.folder, c.home), c.expected)
        << '"' << c.folder << "\" home \"" << c.home << '"';
}

// The type alone does not decide: /tmp stays while /dev/shm and /sys/fs/cgroup go, though the
// three are tmpfs. /home is mounted twice in the table and must come out once.
TEST(FolderListing, MountedRootsLeaveOutPseudoFileSystems) {
  const std::vector<fs::MountEntry> table = {
      {"/proc", "proc"},
      {"/sys", "sysfs"},
      {"/dev", "devtmpfs"},
      {"/dev/shm", "tmpfs"},
      {"/dev/pts", "devpts"},
      {"/", "ext4"},
      {"/sys/fs/cgroup", "tmpfs"},
      {"/sys/fs/cgroup/cpu", "cgroup"},
      {"/media/USB Stick", "vfat"},
      {"/home", "ext4"},
      {"/tmp", "tmpfs"},
      {"/home", "ext4"},
      {"/proc/sys/fs/binfmt_misc", "binfmt_misc"},
      {"/boot/efi", "vfat"},
      {"/Backup", "xfs"},
  };
  EXPECT_EQ(mounted_roots(table),
            (Names{"/", "/Backup/", "/boot/efi/", "/home/", "/media/USB Stick/", "/tmp/"}));
  // The root comes from the table; it is not added to an empty one.
  EXPECT_EQ(mounted_roots({}), Names{});

  const Names system = mounted_roots();
  // ASSERT, because front() on an empty vector is undefined.
  ASSERT_FALSE(system.empty());
  EXPECT_EQ(system.front(), "/");
  // Other tests mount and unmount file systems meanwhile: a root that is no folder must be one
  // unmounted since.
  const auto still_mounted = [](const std::string& root) {
    // Reads the mounts afresh, as the list in system may have aged.
    const Names now = mounted_roots();
    return std::find(now.begin(), now.end(), root) != now.end();
  };
  for (const std::string& root : system) {
    // The mounts are read again only when the folder check fails.
    EXPECT_TRUE(std::filesystem::is_directory(root) || !still_mounted(root)) << root;
    // Roots end with a separator, so these prefixes also catch /proc and /sys themselves.
    EXPECT_FALSE(root.starts_with("/proc/") || root.starts_with("/sys/")) << root;
  }
}

// Several roots can contain a folder: /home/u/usb/x/ lies in "/", "/home/" and "/home/u/usb/", and
// the longest wins. The closing separator keeps /homework/ out of /home/, yet "/home" without one
// still belongs there.
TEST(FolderListing, RootOfAFolderIsTheLongestRootItLiesIn) {
  const Names roots = {"/", "/home/", "/home/u/usb/", "/media/a/"};
  struct Case {
    const char* folder;
    const char* root;
  };
  // Each element names Case, since bare braces would give the loop no type to deduce.
  for (const Case c :
       {Case{"/", "/"}, Case{"/etc/", "/"}, Case{"/home", "/home/"}, Case{"/home/u/", "/home/"},
        Case{"/home/u/usb/x/", "/home/u/usb/"}, Case{"/homework/", "/"}, Case{"/media/ab/", "/"}})
    EXPECT_EQ(root_of(c.folder, roots), c.root) << c.folder;
  // With no roots to choose from the answer is empty, not "/".
  EXPECT_EQ(root_of("/x/", {}), "");
}

}  // namespace
}  // namespace brismont
