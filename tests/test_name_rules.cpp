// SPDX-License-Identifier: MIT
#include "core/name_rules.hpp"

#include <gtest/gtest.h>

#include <cerrno>

#include "core/case_fold.hpp"
#include "core/mount_info.hpp"

namespace brismont {
namespace {

// The answer comes from three strings alone, so no real mount is needed. The type decides where it
// names a known file system, also behind a "fuse." or "fuseblk." prefix. For gvfsd-fuse the start
// of the path below the mount point tells the protocol, and for a bare "fuse" or "fuseblk" the
// probed disk does. What remains unknown counts as unix_like.
TEST(MountKind, ToldByTheMountTableOrTheMarkOfAFuseMountsDisk) {
  // The field below is the path under the mount point, and probed is the file system found on the
  // disk itself, empty where there is none to report.
  struct Case { const char* type; const char* below; const char* probed; MountKind kind; };
  const Case cases[] = {
      {"ext4", "", "", MountKind::unix_like},
      {"vfat", "", "", MountKind::fat},
      {"exfat", "", "", MountKind::exfat},
      {"ntfs3", "", "", MountKind::ntfs},
      {"cifs", "", "", MountKind::smb},
      {"nfs4", "", "", MountKind::nfs},
      {"fuse.fusefat", "", "", MountKind::fat},
      {"fuse.exfat-fuse", "", "", MountKind::exfat},
      {"fuseblk.ntfs-3g", "", "", MountKind::ntfs},
      {"fuse.smbnetfs", "", "", MountKind::smb},
      {"fuse.gvfsd-fuse", "smb-share:server=h,share=s/sub", "", MountKind::smb},
      {"fuse.gvfsd-fuse", "smb-server:server=h", "", MountKind::smb},
      {"fuse.gvfsd-fuse", "nfs:host=h,prefix=%2Fexport", "", MountKind::nfs},
      {"fuse.gvfsd-fuse", "sftp:host=h", "", MountKind::unix_like},
      {"fuse.sshfs", "", "", MountKind::unix_like},
      // exfat-fuse and ntfs-3g name no kind: the disk they serve does.
      {"fuseblk", "", "exfat", MountKind::exfat},
      {"fuseblk", "", "ntfs", MountKind::ntfs},
      {"fuse", "", "vfat", MountKind::fat},
      {"fuseblk", "", "", MountKind::unix_like},  // the disk could not be read
  };
  for (const Case& c : cases)
    EXPECT_EQ(fs::mount_kind_from(c.type, c.below, c.probed), c.kind) << c.type << " " << c.below;
}

TEST(NameRules, WhatEachKindRefusesBeforeAnyRename) {
  // One more than the 255 UTF-16 units that exFAT allows in a name.
  const std::string long_ascii = std::string(256, 'a');
  std::string long_cyrillic;  // 200 UTF-16 units in 400 bytes: short enough
  // Each of these letters takes two bytes in UTF-8 but one UTF-16 unit, so a check that counted
  // bytes against 255 would wrongly refuse the name.
  for (int k = 0; k < 200; ++k) long_cyrillic += "я";
  // The detail is the refused character itself, and stays empty for reasons that concern the whole
  // name.
  struct Case { MountKind kind; std::string name; ReasonKind refused; const char* detail; };
  const Case cases[] = {
      {MountKind::unix_like, "a:b?*.txt", ReasonKind::none, ""},
      {MountKind::unix_like, "\xff.txt", ReasonKind::none, ""},
      {MountKind::fat, "a:b.txt", ReasonKind::forbidden_character, ":"},
      {MountKind::exfat, "what?", ReasonKind::forbidden_character, "?"},
      {MountKind::exfat, "tab\there", ReasonKind::forbidden_character, "\t"},
      {MountKind::fat, "dot.", ReasonKind::trailing_dot_or_space, ""},
      {MountKind::exfat, "space ", ReasonKind::trailing_dot_or_space, ""},
      {MountKind::fat, "..", ReasonKind::none, ""},
      {MountKind::exfat, long_ascii, ReasonKind::name_too_long, ""},
      {MountKind::exfat, long_cyrillic, ReasonKind::none, ""},
      {MountKind::fat, "\xff.txt", ReasonKind::not_unicode, ""},
      {MountKind::smb, "a\\b", ReasonKind::forbidden_character, "\\"},
      {MountKind::smb, "q?.txt", ReasonKind::forbidden_character, "?"},
      {MountKind::smb, "end ", ReasonKind::trailing_dot_or_space, ""},
      {MountKind::ntfs, "a:b", ReasonKind::none, ""},  // NTFS's options decide
      {MountKind::ntfs, "end.", ReasonKind::trailing_dot_or_space, ""},  // made only for Linux
      {MountKind::nfs, "a:b.", ReasonKind::none, ""},
      {MountKind::ntfs, "\xff.txt", ReasonKind::not_unicode, ""},
  };
  for (const Case& c : cases) {
    const NameReason r = forbidden_name(c.kind, c.name);
    EXPECT_EQ(r.kind, c.refused) << c.name;
    EXPECT_EQ(r.detail, c.detail) << c.name;
  }
  // True means that the name may or may not be refused. For "a:b" on NTFS forbidden_name gives no
  // reason above, since the mount's options decide, and this call reports that doubt.
  EXPECT_TRUE(may_forbid_name(MountKind::ntfs, "a:b"));
  EXPECT_FALSE(may_forbid_name(MountKind::ntfs, "end."));  // refused whatever the options
  // The trailing dot already refuses this name for certain, so the doubtful ':' no longer matters.
  EXPECT_FALSE(may_forbid_name(MountKind::ntfs, "a:b."));
  EXPECT_FALSE(may_forbid_name(MountKind::ntfs, "plain.txt"));
  EXPECT_FALSE(may_forbid_name(MountKind::fat, "a:b"));  // known, not guessed
}

// One error number can have several causes, so the kind of mount and the name are weighed with it.
// EPERM for "фото.jpg" means a forbidden character on FAT but denied permission on exFAT. ENOSPC
// on SMB means a name that is not Unicode for "\xff", and a full disk for "plain". Where the name
// explains nothing, the plain system reason stays.
TEST(NameRules, SystemErrorsInWordsWhereTheNameShowsWhy) {
  struct Case { MountKind kind; int error; std::string name; ReasonKind kind_out; };
  const Case cases[] = {
      {MountKind::ntfs, EINVAL, "a:b", ReasonKind::forbidden_character},
      {MountKind::ntfs, EINVAL, "end ", ReasonKind::trailing_dot_or_space},
      {MountKind::unix_like, EINVAL, "a:b", ReasonKind::forbidden_character},
      {MountKind::unix_like, EINVAL, "plain", ReasonKind::system_error},
      // "No such file or directory" is a missing folder on a Unix file system.
      {MountKind::unix_like, ENOENT, "a:b", ReasonKind::system_error},
      {MountKind::exfat, ENOENT, "a:b", ReasonKind::forbidden_character},
      {MountKind::fat, EPERM, "a?b", ReasonKind::forbidden_character},
      {MountKind::unix_like, EPERM, "plain", ReasonKind::permission_denied},
      {MountKind::fat, EPERM, "фото.jpg", ReasonKind::forbidden_character},
      {MountKind::exfat, EPERM, "фото.jpg", ReasonKind::permission_denied},
      {MountKind::unix_like, ENAMETOOLONG, "x", ReasonKind::name_too_long},
      {MountKind::unix_like, EBADMSG, std::string(256, 'a'), ReasonKind::name_too_long},
      {MountKind::unix_like, EBADMSG, "short", ReasonKind::system_error},
      {MountKind::unix_like, EILSEQ, "\xff", ReasonKind::not_unicode},
      {MountKind::smb, ENOSPC, "\xff", ReasonKind::not_unicode},
      {MountKind::smb, ENOSPC, "plain", ReasonKind::no_space},
      {MountKind::smb, EINVAL, std::string(200, 'a') + "яяяяяяяяяяяяяяяяяяяяяяяяяяяяя", ReasonKind::name_too_long},
  };
  for (const Case& c : cases)
    EXPECT_EQ(failure_reason(c.kind, c.error, c.name).kind, c.kind_out) << c.error << " " << c.name;
  // A nonzero error adds a colon and the system's own words; with 0, as further down, the sentence
  // ends after "in a name".
  EXPECT_EQ(reason_text(ReasonKind::forbidden_character, EINVAL, ":"),
            "this file system does not allow ':' in a name: Invalid argument");
  // The first character outside ASCII is reported as a whole, both of its UTF-8 bytes, since half
  // of it could not be shown.
  EXPECT_EQ(failure_reason(MountKind::fat, EPERM, "ok-фото").detail, "ф");
  EXPECT_EQ(reason_text(ReasonKind::forbidden_character, 0, "?"),
            "this file system does not allow '?' in a name");
  // The windows word the reason again from the kind and what it names.
  for (const char* c : {"?", "'", ":", "ф"}) {
    // The detail must come back with and without the system's words at the end. The quote and the
    // colon are the hard ones, because the sentence uses both as its own marks.
    for (const int error : {0, EINVAL})
      EXPECT_EQ(reason_detail(ReasonKind::forbidden_character,
                              reason_text(ReasonKind::forbidden_character, error, c)),
                c);
  }
  // The path holds ": " itself, so cutting the text at the first colon would give back only "a".
  EXPECT_EQ(reason_detail(ReasonKind::left_under_free_name,
                          reason_text(ReasonKind::left_under_free_name, EIO, "a: b/.brismont-ab12cd34")),
            "a: b/.brismont-ab12cd34");
  // A reason that names nothing gives an empty detail.
  EXPECT_EQ(reason_detail(ReasonKind::name_taken, "name taken"), "");
}

// The first letter that has another case is turned and the rest stays, so "123_Photo" skips the
// digits and the underscore and gives "123_photo". An empty result says that there is no letter to
// turn, as in "123.456", or that the bytes are not valid UTF-8.
TEST(CaseChange, OneLetterTurnedThatFoldsBack) {
  EXPECT_EQ(with_case_changed("a.txt"), "A.txt");
  EXPECT_EQ(with_case_changed("123_Photo"), "123_photo");
  EXPECT_EQ(with_case_changed("я.txt"), "Я.txt");
  EXPECT_EQ(with_case_changed("123.456"), "");
  EXPECT_EQ(with_case_changed("\xff"), "");
  EXPECT_EQ(folded("Photo.JPG"), "photo.jpg");
  // Folding covers letters outside ASCII and carries an invalid byte over unchanged.
  EXPECT_EQ(folded("ФОТО\xff"), "фото\xff");
}

}  // namespace
}  // namespace brismont
