// SPDX-License-Identifier: MIT
#include "core/given_files.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

#include <filesystem>
#include <optional>

#include "tests/temp_folder.hpp"

#include <gtest/gtest.h>

namespace brismont {
namespace {

using Names = std::vector<std::string>;
using test::TempFolder;

// A folder of photos, another folder, and the things that are no regular file.
class GivenFilesTest : public ::testing::Test {
 protected:
  // The two folders are made first because the files, links and pipe go inside them. Google Test
  // runs this before each test of the fixture, on a new fixture object.
  void SetUp() override {
    std::filesystem::create_directory(root / "photos");
    std::filesystem::create_directory(root / "other");
    // These names catch wrong decoding. "\xff\xfe.jpg" is not valid UTF-8, so it must pass through
    // as raw bytes. "%41.jpg" holds a real percent sign: decoding a plain path, or decoding a URI
    // twice, would turn it into "A.jpg".
    for (const char* name : {"a.jpg", "b c.jpg", "\xff\xfe.jpg", "%41.jpg"})
      root.write(std::string("photos/") + name);
    root.write("other/x.jpg");
    // The target lies in the other folder, so code that followed the link before taking the folder
    // part would answer other/ and x.jpg instead of photos/ and link.jpg.
    std::filesystem::create_symlink(root / "other/x.jpg", root / "photos/link.jpg");
    // A second way to reach photos: shortcut/a.jpg and photos/a.jpg are the same entry although
    // the two texts differ.
    std::filesystem::create_directory_symlink(root / "photos", root / "shortcut");
    // The link leads to itself, so following it fails with ELOOP instead of finding nothing.
    std::filesystem::create_symlink(root / "photos/loop", root / "photos/loop");
    ::mkfifo((root / "photos/pipe").c_str(), 0600);
  }

  // Ends in a separator, the form in which the tests expect GivenFiles::folder, so a name can be
  // appended directly.
  std::string photos() const { return root.folder() + "photos/"; }
  std::string uri(const std::string& escaped_tail) const {
    return "file://" + root.folder() + escaped_tail;
  }

  // Belongs to one test's fixture object, so what a test adds, such as alias.jpg below, is not
  // there for the next one.
  TempFolder root;
};

TEST_F(GivenFilesTest, FilesOfOneFolderGiveTheFolderAndTheirNamesInOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    Names names;
  };
  // clang-format off
  const Case cases[] = {
      {"paths", {photos() + "b c.jpg", photos() + "a.jpg"}, {"b c.jpg", "a.jpg"}},
      {"uris-percent-encoded", {uri("photos/b%20c.jpg"), uri("photos/%2541.jpg")}, {"b c.jpg", "%41.jpg"}},
      {"not-utf8-by-path", {photos() + "\xff\xfe.jpg"}, {"\xff\xfe.jpg"}},
      {"not-utf8-by-uri", {uri("photos/%FF%fe.jpg")}, {"\xff\xfe.jpg"}},
      {"uri-forms", {"file://localhost" + photos() + "a.jpg", "file:" + photos() + "b%20c.jpg"}, {"a.jpg", "b c.jpg"}},
      // A link to a file is a file of its own folder, under its own name.
      {"link-to-a-file", {photos() + "link.jpg"}, {"link.jpg"}},
      {"dot-segments-and-double-separators", {root.folder() + "./photos//a.jpg", photos() + "b c.jpg"}, {"a.jpg", "b c.jpg"}},
      // The same folder reached through a link to it is one folder.
      {"same-folder-by-a-link", {photos() + "a.jpg", root.folder() + "shortcut/b c.jpg"}, {"a.jpg", "b c.jpg"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Puts the row's name into the message of a check that fails in this pass of the loop.
    SCOPED_TRACE(c.name);
    const GivenFiles given = sort_given_files(c.args);
    EXPECT_EQ(given.refusal, GivenRefusal::none);
    EXPECT_FALSE(given.folder_alone);
    // One expected folder serves all rows: "./photos//a.jpg" is tidied to the plain spelling, and
    // with photos/a.jpg given first, shortcut/b c.jpg joins it under the photos spelling.
    EXPECT_EQ(given.folder, photos());
    // Names keep the order of the arguments and are not sorted: in the first row "b c.jpg" stays
    // ahead of "a.jpg".
    EXPECT_EQ(given.names, c.names);
  }
}

// A second row for one entry would meet the file already renamed by the first and report it as
// missing, leaving a gap in the numbering.
TEST_F(GivenFilesTest, AnEntryGivenTwiceIsOneRowWhereFirstGiven) {
  // A relative target is looked up from the link's own folder, so this leads to photos/a.jpg.
  std::filesystem::create_symlink("a.jpg", root / "photos/alias.jpg");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    Names names;
  };
  // clang-format off
  const Case cases[] = {
      {"same-path", {photos() + "a.jpg", photos() + "b c.jpg", photos() + "a.jpg"}, {"a.jpg", "b c.jpg"}},
      {"dot-spelling", {photos() + "b c.jpg", root.folder() + "photos/./a.jpg", photos() + "b c.jpg"}, {"b c.jpg", "a.jpg"}},
      {"path-and-uri", {uri("photos/b%20c.jpg"), photos() + "b c.jpg"}, {"b c.jpg"}},
      {"through-a-link-to-the-folder", {root.folder() + "shortcut/a.jpg", photos() + "a.jpg"}, {"a.jpg"}},
      // A link is an entry of its own, also where it leads to a file given beside it.
      {"a-file-and-a-link-to-it", {photos() + "a.jpg", photos() + "alias.jpg"}, {"a.jpg", "alias.jpg"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GivenFiles given = sort_given_files(c.args);
    EXPECT_EQ(given.refusal, GivenRefusal::none);
    // What counts as the same is the real folder plus the entry's own name, neither the argument's
    // text nor the file a link leads to. So shortcut/a.jpg and photos/a.jpg make one row, while
    // a.jpg and alias.jpg make two.
    EXPECT_EQ(given.names, c.names);
  }
}

TEST_F(GivenFilesTest, RelativePathsAreTakenFromTheWorkingDirectory) {
  // The working directory belongs to the whole process, so it is kept here and put back before the
  // checks; a failed check then cannot leave later tests in a folder that is about to go.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(root / "photos");
  const GivenFiles given = sort_given_files({"a.jpg", "./b c.jpg"});
  const GivenFiles folder = sort_given_files({"../other"});
  std::filesystem::current_path(before);
  EXPECT_EQ(given.refusal, GivenRefusal::none);
  // The system reports the working directory with links resolved, so the expected path must be
  // canonical too, in case the temporary folder is itself reached through a link.
  EXPECT_EQ(given.folder, std::filesystem::canonical(root / "photos").string() + "/");
  EXPECT_EQ(given.names, (Names{"a.jpg", "b c.jpg"}));
  // A ".." is resolved on the disk, never by cutting the text.
  EXPECT_TRUE(folder.folder_alone);
  EXPECT_EQ(folder.folder, std::filesystem::canonical(root / "other").string() + "/");
}

TEST_F(GivenFilesTest, AFolderGivenAloneIsTheFolderToChooseIn) {
  // Four spellings of a folder: without and with the last separator, as a URI, and through a link
  // with a "/." tail.
  for (const std::string& arg :
       {root.folder() + "photos", photos(), uri("photos/"), root.folder() + "shortcut/."}) {
    SCOPED_TRACE(arg);
    const GivenFiles given = sort_given_files({arg});
    EXPECT_EQ(given.refusal, GivenRefusal::none);
    EXPECT_TRUE(given.folder_alone);
    EXPECT_TRUE(given.names.empty());
    // A folder reached through a link keeps the link's path, so "shortcut/." becomes "shortcut/"
    // and not "photos/". The other three spellings end up as photos().
    EXPECT_EQ(given.folder,
              arg.find("shortcut") != std::string::npos ? root.folder() + "shortcut/" : photos());
  }
}

TEST_F(GivenFilesTest, RefusalsNameWhatIsWrong) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    GivenRefusal refusal;
    // What the refusal is about: both folders for several_folders, otherwise the one argument at
    // fault.
    Names named;
  };
  // A good file that opens many of the rows, so the fault has to be found behind an argument that
  // would pass alone.
  const std::string a = photos() + "a.jpg";
  // clang-format off
  const Case cases[] = {
      {"two-folders-each-named-once", {a, root.folder() + "other/x.jpg", photos() + "b c.jpg"},
       GivenRefusal::several_folders, {photos(), root.folder() + "other/"}},
      {"missing", {a, photos() + "gone.jpg"}, GivenRefusal::missing, {photos() + "gone.jpg"}},
      // A file URI is named by its path, decoded, as the user reads it.
      {"missing-by-uri", {uri("photos/gone%20.jpg")}, GivenRefusal::missing, {photos() + "gone .jpg"}},
      {"missing-by-uri-not-ascii", {uri("photos/%D0%A0%D0%B8%D0%BC.jpg")}, GivenRefusal::missing, {photos() + "Рим.jpg"}},
      {"pipe-by-uri", {uri("photos/p%69pe")}, GivenRefusal::not_regular, {photos() + "pipe"}},
      {"empty-argument", {""}, GivenRefusal::missing, {""}},
      {"nul-in-uri", {uri("photos/a.jpg%00x")}, GivenRefusal::missing, {uri("photos/a.jpg%00x")}},
      {"file-with-trailing-separator", {a + "/"}, GivenRefusal::missing, {a + "/"}},
      {"folder-among-files", {a, root.folder() + "other"}, GivenRefusal::not_regular, {root.folder() + "other"}},
      {"two-folders-alone", {photos(), root.folder() + "other"}, GivenRefusal::not_regular, {photos()}},
      {"pipe", {photos() + "pipe"}, GivenRefusal::not_regular, {photos() + "pipe"}},
      {"link-loop", {photos() + "loop"}, GivenRefusal::unreachable, {photos() + "loop"}},
      {"remote-uri", {a, "sftp://host/photos/a.jpg"}, GivenRefusal::not_local, {"sftp://host/photos/a.jpg"}},
      {"file-uri-of-another-host", {"file://elsewhere/photos/a.jpg"}, GivenRefusal::not_local,
       {"file://elsewhere/photos/a.jpg"}},
      // The first argument that is no file decides, before the folders are compared.
      {"first-fault-first", {a, root.folder() + "other/x.jpg", "smb://h/x"}, GivenRefusal::not_local, {"smb://h/x"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GivenFiles given = sort_given_files(c.args);
    EXPECT_EQ(given.refusal, c.refusal);
    // In the first row three files lie in two folders, and each folder is named once, in the order
    // first met. With two folders given alone, only the first is named.
    EXPECT_EQ(given.named, c.named);
    // A refusal hands over nothing, also where the first argument was good, so a caller cannot go
    // on with part of the files.
    EXPECT_TRUE(given.names.empty());
    EXPECT_TRUE(given.folder.empty());
  }
  // The system's error number travels with the refusal, so the cause of an unreachable path can be
  // told.
  EXPECT_EQ(sort_given_files({photos() + "loop"}).error_number, ELOOP);
}

TEST(Uri, WhatIsAUriAndWhereALocalOneLeads) {
  // The scheme may be in capitals and may hold digits, '+', '-' and '.' after its first letter.
  // With "file" a single slash is enough.
  for (const char* arg :
       {"file:///a", "file:/a", "FILE:///a", "sftp://h/a", "smb://h", "x-y.z+1://"})
    EXPECT_TRUE(is_uri(arg)) << arg;
  // These can be ordinary relative paths: "photo:/x" is a file x in a folder named "photo:". A
  // scheme other than file needs "://" and must start with a letter.
  for (const char* arg : {"/a", "a:b", "photo:/x", "1x://a", "://a", "", "file:a"})
    EXPECT_FALSE(is_uri(arg)) << arg;

  // The value nullopt means that the URI leads to no path on this machine, because of another
  // host, another scheme or a missing path. A '%' without two hex digits after it stays as
  // written, so "%4x%41" gives "%4xA".
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"file:///a%20b/c", "/a b/c"},
      {"file:///%FF%fe", "/\xff\xfe"},
      {"file://localhost/a", "/a"},
      {"file://LocalHost/a", "/a"},
      {"File:/a", "/a"},
      {"file:///50%", "/50%"},
      {"file:///%4x%41", "/%4xA"},
      {"file:///a%2Fb", "/a/b"},
      {"file://host/a", std::nullopt},
      {"sftp://h/a", std::nullopt},
      {"file://", std::nullopt},
      {"file://localhost", std::nullopt},
  };
  for (const auto& [uri, path] : cases) EXPECT_EQ(local_path(uri), path) << uri;

  // A file manager may name this machine by its host name.
  char host[256] = {};
  // One byte less than the buffer is offered, so the zeroed last byte ends the string even if the
  // name is cut.
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
  std::string upper = host;
  // The cast matters because toupper is undefined for negative values, which a plain char may
  // hold.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(local_path(std::string("file://") + host + "/a%20b"), "/a b");
  EXPECT_EQ(local_path("file://" + upper + "/a"), "/a");
  // The whole host must match: one letter more makes it another machine.
  EXPECT_EQ(local_path(std::string("file://") + host + "x/a"), std::nullopt);
}

TEST(Uri, AUriListGivesItsLinesWithoutCommentsOrBlankLines) {
  // Lines come back still escaped ("b%20c"); decoding is left to local_path.
  EXPECT_EQ(uri_list("file:///a\r\n# a comment\r\n\r\nfile:///b%20c\r\n"),
            (Names{"file:///a", "file:///b%20c"}));
  // Bare line feeds also end a line, and the last line needs no ending.
  EXPECT_EQ(uri_list("file:///a\nfile:///b"), (Names{"file:///a", "file:///b"}));
  EXPECT_TRUE(uri_list("").empty());
}

}  // namespace
}  // namespace brismont
