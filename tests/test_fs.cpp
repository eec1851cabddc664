// SPDX-License-Identifier: MIT
#include "core/fs.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <filesystem>
#include <future>

#include "core/error.hpp"
#include "tests/expect_error.hpp"
#include "tests/failing_call.hpp"
#include "tests/temp_folder.hpp"

namespace brismont {
namespace {

using test::TempFolder;

// Each row splits one path three ways: the extension runs from the last dot of the name and keeps
// that dot, the folder part keeps its final separator, and folder plus name give back the whole
// path. In "/p.d/README" the last dot lies in the folder, so a search not limited to the name
// would give ".d/README" instead of an empty extension.
TEST(Paths, ExtensionNameAndFolderPart) {
  // clang-format off
  struct Case { const char* path; const char* extension; const char* name; const char* folder; };
  const Case cases[] = {
      {"/p/a.jpg", ".jpg", "a.jpg", "/p/"},
      {"/p/archive.tar.gz", ".gz", "archive.tar.gz", "/p/"},
      {"/p.d/README", "", "README", "/p.d/"},
      {"/p/.hidden", ".hidden", ".hidden", "/p/"},
      {"/p/a.", ".", "a.", "/p/"},
      {"c:x.jpg", ".jpg", "c:x.jpg", ""},  // ':' is an ordinary character here
      {"", "", "", ""},
      {"/", "", "", "/"},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(fs::extension(c.path), c.extension) << c.path;
    EXPECT_EQ(fs::name_part(c.path), c.name) << c.path;
    EXPECT_EQ(fs::folder_part(c.path), c.folder) << c.path;
  }
  // A separator is added only where none ends the text. The empty string stays empty, since "/"
  // would turn "this folder" into the root.
  EXPECT_EQ(fs::with_separator("/p"), "/p/");
  EXPECT_EQ(fs::with_separator("/p/"), "/p/");
  EXPECT_EQ(fs::with_separator(""), "");
}

// Each name is asked for twice, by full path and relative to an open Folder, and both must agree.
// A link counts as an existing file wherever it leads, even to nothing or to a folder, so the link
// itself has to be judged and not its target.
TEST(FileExists, FilesAndLinksButNeverFolders) {
  TempFolder dir;
  dir.write("f");
  std::filesystem::create_directory(dir / "d");
  std::filesystem::create_symlink("nowhere", dir / "broken");
  std::filesystem::create_directory_symlink(dir / "d", dir / "to-d");
  fs::Folder folder(dir.folder());
  // clang-format off
  struct Case { std::string name; bool exists; };
  // clang-format on
  const Case cases[] = {
      {"f", true},     {"d", false}, {"broken", true}, {"to-d", true},
      {"none", false}, {"", false},  {"/f", true},     {std::string("f\0x", 3), false}};
  // "/f" must be looked up inside the folder even through Folder, although a system call would
  // take a leading separator as the root. The three bytes "f\0x" must not be found: passed on as a
  // C string they would end at the NUL and match "f".
  for (const Case& c : cases) {
    EXPECT_EQ(fs::file_exists(dir.folder() + c.name), c.exists) << c.name;
    EXPECT_EQ(folder.file_exists(c.name), c.exists) << c.name;
  }
  // Here the path itself is empty. In the table the empty name still had the folder in front of
  // it, so that call asked about a folder.
  EXPECT_FALSE(fs::file_exists(""));
}

// A file written without content holds its own name, so reading a path back tells which file ended
// up there. The result is 0 or an errno value; nothing is thrown.
TEST(RenameNoReplace, NeverReplacesAFileOrAFolder) {
  TempFolder dir;
  dir.write("a");
  dir.write("b");
  std::filesystem::create_directory(dir / "d");
  fs::Folder folder(dir.folder());
  EXPECT_EQ(folder.rename_no_replace("a", "b"), EEXIST);
  EXPECT_EQ(folder.rename_no_replace("a", "d"), EEXIST);
  EXPECT_EQ(fs::rename_no_replace(dir.folder() + "a", dir.folder() + "b"), EEXIST);
  EXPECT_EQ(dir.read("b"), "b");
  // This also shows that the refused renames left "a" in place, or there would be nothing to move.
  EXPECT_EQ(folder.rename_no_replace("a", "d/a"), 0);
  EXPECT_EQ(dir.read("d/a"), "a");
  EXPECT_EQ(fs::rename_no_replace(dir.folder() + "d/a", dir.folder() + "c"), 0);
  EXPECT_EQ(dir.read("c"), "a");
}

// Calls the fallback directly, so it is tested even where the normal rename works. The paths are
// absolute, so the AT_FDCWD arguments have no effect on the lookup.
TEST(RenameNoReplace, TheLinkFallbackNeverReplacesEither) {
  TempFolder dir;
  dir.write("a");
  dir.write("b");
  const std::string a = dir.folder() + "a", b = dir.folder() + "b", c = dir.folder() + "c";
  EXPECT_EQ(fs::detail::rename_by_link(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str()), EEXIST);
  EXPECT_EQ(dir.read("b"), "b");
  // A refusal must keep the source: removing the old name before the new one is secured would lose
  // the file.
  EXPECT_TRUE(dir.has("a"));
  EXPECT_EQ(fs::detail::rename_by_link(AT_FDCWD, a.c_str(), AT_FDCWD, c.c_str()), 0);
  // A hard link alone would leave the file under both names, so success also means that the old
  // one is gone.
  EXPECT_FALSE(dir.has("a"));
  EXPECT_EQ(dir.read("c"), "a");
}

// The placeholder way: what it leaves for each kind of new name, and that it never leaves its
// placeholder behind.
TEST(RenameNoReplace, ThePlaceholderWayNeverReplacesAndLeavesNothingBehind) {
  struct Case {
    const char* from;
    const char* to;
    int error;
  };
  const Case cases[] = {
      {"a", "free", 0},       // a file onto a free name
      {"a", "b", EEXIST},     // a taken name: the other file stays
      {"a", "d", EEXIST},     // a folder holds the name
      {"none", "x", ENOENT},  // no source: no placeholder made
      {"d", "moved", 0},      // a folder moves onto a placeholder folder
      {"d", "d/in", EINVAL},  // a folder into itself: its placeholder is taken away again
      {"a", "no/such", ENOENT},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    dir.write("a");
    dir.write("b");
    std::filesystem::create_directory(dir / "d");
    dir.write("d/inside");
    const std::string from = c.from, to = c.to;
    const int error = fs::detail::rename_onto_placeholder(AT_FDCWD, (dir / from).c_str(), AT_FDCWD,
                                                          (dir / to).c_str());
    EXPECT_EQ(error, c.error) << from << " -> " << to;
    EXPECT_EQ(dir.read("b"), "b") << to;
    if (error == 0) {
      EXPECT_FALSE(dir.has(from)) << to;
      EXPECT_EQ(dir.read(from == "d" ? to + "/inside" : to), from == "d" ? "d/inside" : "a");
    } else {
      EXPECT_EQ(dir.has(to), to == "b" || to == "d") << "no placeholder left at " << to;
      EXPECT_EQ(dir.has(from), from != "none") << to;
      EXPECT_EQ(dir.read("d/inside"), "d/inside") << to;
    }
  }
}

// What a kill between a fallback's two steps leaves is taken away by the rename that turns that
// pair back, and nothing else is: only a placeholder's exact bytes naming the file at the new
// name, or, where the link way is the mount's, a second name of that very file.
TEST(RenameNoReplace, TurningBackTakesAwayOnlyAFallbacksLeftover) {
  const std::string token(16, '\x5a');
  struct Case {
    const char* what;
    std::string at_new_name;  // the bytes under the new name; "" for a hard link of the file
    bool old_name_a_folder;
    bool removed;
  };
  const Case cases[] = {
      {"a placeholder made for the file", "brismont-reserve" + token + "photo.jpg", false, true},
      {"one byte more", "brismont-reserve" + token + "photo.jpg!", false, false},
      {"one byte less", "brismont-reserve" + token.substr(1) + "photo.jpg", false, false},
      {"made for another file", "brismont-reserve" + token + "other.jpg", false, false},
      {"no mark", "brismont-reservX" + token + "photo.jpg", false, false},
      {"beside a folder", "brismont-reserve" + token + "photo.jpg", true, false},
      {"another's file", "photo.jpg", false, false},
      {"a second name, on a mount of the no-replace way", "", false, false},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    if (c.old_name_a_folder) {
      std::filesystem::create_directory(dir / "photo.jpg");
    } else {
      dir.write("photo.jpg", "the photo");
    }
    if (c.at_new_name.empty()) {
      std::filesystem::create_hard_link(dir / "photo.jpg", dir / "new.jpg");
    } else {
      dir.write("new.jpg", c.at_new_name);
    }
    fs::Folder folder(dir.folder());
    EXPECT_EQ(folder.fallback_leftover("new.jpg", "photo.jpg"), c.removed) << c.what;
    EXPECT_EQ(folder.rename_no_replace("new.jpg", "photo.jpg"), c.removed ? 0 : EEXIST) << c.what;
    EXPECT_EQ(dir.has("new.jpg"), !c.removed) << c.what;
    if (!c.old_name_a_folder) {
      EXPECT_EQ(dir.read("photo.jpg"), "the photo") << c.what;
    }
  }
  // Where the link way is the mount's, two names of one file are what its kill leaves.
  TempFolder dir;
  dir.write("photo.jpg", "the photo");
  std::filesystem::create_hard_link(dir / "photo.jpg", dir / "new.jpg");
  dir.write("copy.jpg", "the photo");
  const auto leftover = [&](fs::RenameWay way, const char* from) {
    return fs::detail::fallback_leftover(way, AT_FDCWD, (dir / from).c_str(), AT_FDCWD,
                                         (dir / "photo.jpg").c_str());
  };
  EXPECT_EQ(leftover(fs::RenameWay::link, "new.jpg"), fs::detail::Leftover::second_name);
  EXPECT_EQ(leftover(fs::RenameWay::placeholder, "new.jpg"), fs::detail::Leftover::none);
  EXPECT_EQ(leftover(fs::RenameWay::link, "copy.jpg"), fs::detail::Leftover::none);
  EXPECT_EQ(fs::detail::remove_fallback_leftover(fs::detail::Leftover::second_name,
                                                 fs::RenameWay::link, AT_FDCWD,
                                                 (dir / "copy.jpg").c_str(), AT_FDCWD,
                                                 (dir / "photo.jpg").c_str()),
            EEXIST)
      << "looked at again before the removal";
  EXPECT_TRUE(dir.has("copy.jpg"));
}

// The constructor reports a failed open by throwing, while append returns an error number with 0
// for success.
TEST(AppendFile, CutsBack) {
  TempFolder dir;
  const std::string path = (dir / "u").string();
  {
    fs::AppendFile file(path);
    EXPECT_EQ(file.append("head"), 0);
    EXPECT_EQ(file.append("-tail"), 0);
    // The file is 9 bytes long here and is cut to "head". The next append must start at 4; writing
    // on at offset 9 would leave five NUL bytes in between.
    file.truncate(4);
    EXPECT_EQ(file.append("+more"), 0);
    // Read while the file is still open, so appended bytes must not wait in a buffer for the
    // destructor.
    EXPECT_EQ(dir.read("u"), "head+more");
  }
  EXPECT_THROW(fs::AppendFile((dir / "no/such").string()), Error);
}

TEST(AppendFile, RecordsGoInWholeOrNotAtAll) {
  TempFolder dir;
  const std::string path = (dir / "u").string();
  const std::string records = "one;two;three;";
  const std::vector<std::size_t> lengths = {4, 4, 6};
  std::size_t taken = 99;
  {  // a disk that fills after two records, as the fault seam stands for it
    fs::AppendFile file(path);
    test::FailingCall full(fs::Call::write, ENOSPC, 2);
    EXPECT_EQ(file.append_records(records, lengths, taken), ENOSPC);
    EXPECT_EQ(taken, 2u);
    EXPECT_EQ(file.length(), 8u);
    EXPECT_EQ(dir.read("u"), "one;two;");
  }
  {  // a real write cut short inside the third record (a file size limit): the part is cut back
    fs::AppendFile file(path);
    ASSERT_EQ(file.append("head:"), 0);
    struct rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = old;
    limit.rlim_cur = 5 + 10;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    const int error = file.append_records(records, lengths, taken);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(taken, 2u);
    EXPECT_EQ(file.length(), 13u);
    EXPECT_EQ(dir.read("u"), "head:one;two;");
    EXPECT_EQ(file.append_records(records, lengths, taken), 0);
    EXPECT_EQ(taken, 3u);
    EXPECT_EQ(dir.read("u"), "head:one;two;one;two;three;");
  }
}

// A FailingCall works for as long as it is in scope, so the blocks decide which calls fail.
TEST(FailingCall, FailsTheChosenCallAfterTheGivenSuccesses) {
  TempFolder dir;
  dir.write("a");
  {
    // The third argument is the number of calls let through first: one rename succeeds, then the
    // next two both get EACCES, which shows that the failure lasts.
    test::FailingCall rename(fs::Call::rename, EACCES, 1);
    EXPECT_EQ(fs::rename_no_replace(dir.folder() + "a", dir.folder() + "b"), 0);
    EXPECT_EQ(fs::rename_no_replace(dir.folder() + "b", dir.folder() + "c"), EACCES);
    EXPECT_EQ(fs::rename_no_replace(dir.folder() + "b", dir.folder() + "c"), EACCES);
    // With no count given, the first call already fails.
    test::FailingCall create(fs::Call::create, ENOSPC);
    EXPECT_EQ(test::error_of([&] { fs::AppendFile file((dir / "u").string()); }).error_number(),
              ENOSPC);
  }
  EXPECT_EQ(fs::rename_no_replace(dir.folder() + "b", dir.folder() + "c"), 0);
  // Opened after the block, because creating the file has to succeed before its write can be made
  // to fail.
  fs::AppendFile file((dir / "u").string());
  {
    test::FailingCall write(fs::Call::write, EFBIG);
    EXPECT_EQ(file.append("x"), EFBIG);
  }
  // The failed append must leave no bytes and no lasting error behind, so the file holds "y"
  // alone.
  EXPECT_EQ(file.append("y"), 0);
  EXPECT_EQ(dir.read("u"), "y");
}

// The second argument of read_file is the message for a failed read. A failed open ignores it and
// names the path instead.
TEST(ReadFile, NamesTheErrorOfEachFailure) {
  TempFolder dir;
  EXPECT_STREQ(test::error_of([&] {
                 fs::read_file((dir / "none").string(), "Failed to Load Stream");
               }).what(),
               ("Cannot open file " + (dir / "none").string()).c_str());
  // A folder is no file to read.
  const Error folder =
      test::error_of([&] { fs::read_file(dir.path().string(), "Failed to Load Stream"); });
  // Linux lets a folder be opened for reading and fails only at the read, yet the message must be
  // the one for opening.
  EXPECT_STREQ(folder.what(), ("Cannot open file " + dir.path().string()).c_str());
  EXPECT_EQ(folder.error_number(), EISDIR);
  // A regular file that opens but cannot be read: the kernel answers EIO at address 0.
  if (std::filesystem::is_regular_file("/proc/self/mem")) {
    EXPECT_STREQ(
        test::error_of([&] { fs::read_file("/proc/self/mem", "Failed to Load Stream"); }).what(),
        "Failed to Load Stream");
  }
}

// Opening a pipe for reading normally waits for a writer. The read therefore runs in its own
// thread, where a wait shows up as a failure after ten seconds and does not hang the whole run.
TEST(ReadFile, RefusesPipesAndDevicesWithoutWaiting) {
  TempFolder dir;
  const std::string fifo = (dir / "pipe.txt").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_symlink(dir / "pipe.txt", dir / "link-to-pipe");
  dir.write("file", "bytes");
  std::filesystem::create_symlink(dir / "file", dir / "link-to-file");

  const std::string paths[] = {fifo, (dir / "link-to-pipe").string(), "/dev/null"};
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    if (path == "/dev/null" && !std::filesystem::is_character_file(path)) continue;
    // The captures by reference stay valid because a future from std::async waits for its task
    // when it is destroyed.
    auto read = std::async(std::launch::async, [&] {
      return test::error_of([&] { fs::read_file(path, "Failed to Load Stream"); });
    });
    if (read.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
      ADD_FAILURE() << "the read waits on the pipe";
      // A writer that comes and goes lets the blocked open and read end.
      ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
    }
    // This waits without a limit, so a blocked reader has to be released first.
    const Error error = read.get();
    EXPECT_STREQ(error.what(), ("Cannot open file " + path).c_str());
    EXPECT_EQ(error.error_number(), EINVAL);
  }
  // A link to a regular file is read as that file.
  EXPECT_EQ(fs::read_file((dir / "link-to-file").string(), "Failed to Load Stream"), "bytes");
}

TEST(AppendFile, ALinkOrAPipeIsWrittenThroughNeverReplaced) {
  test::TempFolder dir;
  dir.write("real", "old");
  std::filesystem::create_symlink(dir / "real", dir / "link");
  {
    fs::AppendFile link((dir / "link").string());
    EXPECT_EQ(link.append("new"), 0);
  }
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link"));
  EXPECT_EQ(dir.read("real"), "new");
  // A pipe (as a device would be) is refused before it is opened, also with a reader waiting.
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  const int reader = ::open((dir / "pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(test::error_of([&] { fs::AppendFile((dir / "pipe").string()); }).error_number(), EINVAL);
  ::close(reader);
  EXPECT_TRUE(std::filesystem::is_fifo(dir / "pipe"));
}

// The working directory belongs to the whole process, so the old one is noted first and entered
// again at the end.
TEST(WorkingFolder, EnteredFolderIsReadBackAndAFailureChangesNothing) {
  const std::string before = fs::current_folder();
  test::TempFolder dir;
  dir.write("file");
  fs::enter_folder(dir.folder());
  EXPECT_EQ(fs::current_folder(), dir.folder());
  for (const std::string& folder :
       {dir.folder() + "missing", dir.folder() + "file", std::string()}) {
    // Only the start is compared, as the text after the colon is the reason and differs between
    // the cases.
    const std::string text = test::error_of([&] { fs::enter_folder(folder); }).what();
    EXPECT_TRUE(text.starts_with("Cannot enter folder " + folder + ": ")) << text;
    EXPECT_EQ(fs::current_folder(), dir.folder());
  }
  fs::enter_folder(before);
}

// The table is read from /proc, so wherever it can be read it lists /proc itself. "/" may be
// missing: a chroot's table leaves out the file system that holds the chroot.
TEST(MountTable, HoldsTheFileSystemItIsReadFrom) {
  if (!std::filesystem::exists("/proc/self/mounts")) GTEST_SKIP() << "no /proc mounted here";
  const std::vector<fs::MountEntry> table = fs::mount_table();
  EXPECT_TRUE(std::any_of(table.begin(), table.end(), [](const fs::MountEntry& m) {
    return m.mount_point == "/proc" && m.type == "proc";
  }));
}

}  // namespace
}  // namespace brismont
