// SPDX-License-Identifier: MIT
// What the file dialogs read of a folder, and what they do with a typed name.
#include "core/dialog_listing.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/typed_path.hpp"
#include "temp_folder.hpp"
#include "tests/expect_error.hpp"
#include "tests/permission_bits.hpp"

#include <cerrno>

namespace brismont {
namespace {

using Names = std::vector<std::string>;
using test::TempFolder;

// A folder of subfolders, files of two kinds, hidden entries and links of every sort.
void fill(const TempFolder& dir) {
  for (const char* name : {"b.ubk", "A.UBK", "c.txt", ".hidden.ubk", "photo.jpg"}) dir.write(name);
  std::filesystem::create_directory(dir / "Sub");
  std::filesystem::create_directory(dir /
                                    "album.ubk");  // a folder whose name the filter lets through
  std::filesystem::create_directory(dir / ".cache");
  std::filesystem::create_symlink("Sub", dir / "to-sub");
  std::filesystem::create_symlink("b.ubk", dir / "link.ubk");
  std::filesystem::create_symlink("nowhere", dir / "broken.ubk");
  ASSERT_EQ(::mkfifo((dir / "pipe.ubk").c_str(), 0644), 0);
}

TEST(DialogListing, KeepsSubfoldersAndTheFilesTheMaskLetsThroughSortedInAnyBatchSize) {
  TempFolder dir;
  fill(dir);
  for (const std::size_t batch : {std::size_t{1}, std::size_t{3}, std::size_t{100000}}) {
    SCOPED_TRACE(batch);
    DialogListing listing(dir.folder(), "*.ubk;*.TXT");
    std::size_t calls = 0;
    while (listing.read_more(batch)) ++calls;
    EXPECT_TRUE(listing.done());
    EXPECT_EQ(listing.folders(), (Names{"album.ubk", "Sub", "to-sub"}));
    // Not the broken link, nor the pipe, nor the hidden file; a link to a file is a file.
    EXPECT_EQ(listing.files(), (Names{"A.UBK", "b.ubk", "c.txt", "link.ubk"}));
    if (batch == 1) {
      EXPECT_EQ(calls, 12u);  // one entry a call, twelve entries: read in slices
    }
  }
  DialogListing spaces(dir.folder(), "*.jpg *.txt");
  while (spaces.read_more(10)) {
  }
  EXPECT_EQ(spaces.files(), (Names{"c.txt", "photo.jpg"}));
}

TEST(DialogListing, AFolderThatCannotBeReadThrows) {
  TempFolder dir;
  const Error e = test::error_of([&] { DialogListing(dir.folder() + "missing/", "*"); });
  EXPECT_NE(std::string(e.what()).find("missing"), std::string::npos) << e.what();
}

// A new folder takes the name given, or the first free "name N" after it; a name taken by a
// file counts as taken too. Where the system refuses, the error says where and why.
TEST(DialogListing, ANewFolderTakesTheFirstFreeName) {
  TempFolder dir;
  EXPECT_EQ(make_new_folder(dir.folder(), "New Folder"), "New Folder");
  dir.write("New Folder 2");
  EXPECT_EQ(make_new_folder(dir.folder(), "New Folder"), "New Folder 3");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "New Folder 3"));
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "New Folder 2"));
  const std::string gone = dir.folder() + "gone/";
  const Error refused = test::error_of([&] { make_new_folder(gone, "New Folder"); });
  EXPECT_EQ(std::string(refused.what()),
            "Cannot create folder " + gone + "New Folder: " + error_text(ENOENT));
  EXPECT_EQ(refused.error_number(), ENOENT);
}

TEST(TypedPath, CleanPathAndParentFolder) {
  const std::pair<std::string, std::string> cases[] = {
      {"/a//b/./c/../d", "/a/b/d"}, {"/a/b/..", "/a/"},  {"/../..", "/"},
      {"/a/b/", "/a/b/"},           {"/a/.", "/a/"},     {"/", "/"},
      {"//", "/"},                  {"///a//", "/a/"},   {"/x/ /..", "/x/"},
      {"/a/.../b", "/a/.../b"},     {"/.hidden/..", "/"}, {"/a/b/../../..", "/"},
  };
  for (const auto& [path, cleaned] : cases) EXPECT_EQ(fs::clean_path(path), cleaned) << path;
  EXPECT_EQ(parent_folder("/a/b/"), "/a/");
  EXPECT_EQ(parent_folder("/a/"), "/");
  EXPECT_EQ(parent_folder("/"), "/");
}

TEST(TypedPath, WhatATypedNameDoesInEachDialog) {
  TempFolder dir, other, home;
  fill(dir);
  const std::string d = dir.folder();
  const std::string o = other.folder();
  const std::string h = home.folder();
  std::filesystem::create_symlink("loop.ubk", dir / "loop.ubk");
  using K = TypedChoice::Kind;
  struct Case {
    std::string typed;
    bool save;
    K kind;
    std::string path;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"", true, K::none, ""},
      {"", false, K::none, ""},
      {"new", true, K::choose, d + "new.ubk"},
      {"b.ubk", true, K::choose, d + "b.ubk"},  // an existing file is taken as it is
      {"notes.txt", true, K::choose, d + "notes.txt"},
      {"Sub", true, K::enter_folder, d + "Sub/"},
      {"to-sub", false, K::enter_folder, d + "Sub/../to-sub/"},
      {"album", true, K::enter_folder, d + "album.ubk/"},  // with the extension it names a folder
      {"Sub/../x", true, K::choose, d + "x.ubk"},
      {"..", false, K::enter_folder, parent_folder(d)},
      {o + "run", true, K::choose, o + "run.ubk"},
      {o, false, K::enter_folder, o},
      {"~/u", true, K::choose, h + "u.ubk"},
      {"~", false, K::enter_folder, h},
      {"nowhere/", true, K::folder_not_found, d + "nowhere/"},
      {"nowhere/", false, K::folder_not_found, d + "nowhere/"},
      {"nowhere/u", true, K::folder_not_found, d + "nowhere/"},  // not a failure once run
      {"b.ubk/u", true, K::folder_not_found, d + "b.ubk/"},
      {"nowhere/u.txt", false, K::not_found, d + "nowhere/u.txt"},
      {"b.ubk", false, K::choose, d + "b.ubk"},
      {"link.ubk", false, K::choose, d + "link.ubk"},
      {"missing.txt", false, K::not_found, d + "missing.txt"},
      {"b", false, K::not_found, d + "b"},  // the open dialog adds no extension
      {"pipe.ubk", false, K::choose, d + "pipe.ubk"},  // the loader refuses it
      {"broken.ubk", false, K::not_found, d + "broken.ubk"},
      {"loop.ubk", false, K::unreachable, d + "loop.ubk"},
      {"loop.ubk/", true, K::unreachable, d + "loop.ubk/"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed + (c.save ? " (save)" : " (open)"));
    const TypedChoice choice = typed_choice(d, c.typed, c.save, "ubk", h);
    EXPECT_EQ(choice.kind, c.kind);
    if (c.kind != K::none) {
      EXPECT_EQ(choice.path, fs::clean_path(c.path));
    }
    EXPECT_EQ(choice.error_number, c.kind == K::unreachable ? ELOOP : 0);
  }
}

// A file in a folder that may not be entered is out of reach, not missing; the dialog says why.
TEST(TypedPath, AFolderThatMayNotBeEnteredIsUnreachable) {
  TempFolder dir;
  std::filesystem::create_directory(dir / "secret");
  dir.write("secret/s.txt");
  ASSERT_EQ(::chmod((dir / "secret").c_str(), 0600), 0);
  test::PermissionBitsCount as_a_user;
  if (!as_a_user.active()) GTEST_SKIP() << "root passes every permission here";
  for (const bool save : {false, true}) {
    const TypedChoice choice = typed_choice(dir.folder(), "secret/s.txt", save, "ubk", "/");
    EXPECT_EQ(choice.kind, TypedChoice::Kind::unreachable) << save;
    EXPECT_EQ(choice.error_number, EACCES);
  }
  ::chmod((dir / "secret").c_str(), 0755);
}

}  // namespace
}  // namespace brismont
