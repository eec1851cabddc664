// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/mount_info.hpp"

struct dirent;

namespace brismont::fs {

/// True for a path separator: "/".
bool is_separator(char c);

/// The extension of a path: from the last "." after the last separator to the end, dot included;
/// empty when there is none ("archive.tar.gz" gives ".gz").
std::string_view extension(std::string_view path);

/// Everything after the last separator.
std::string_view name_part(std::string_view path);

/// Everything up to and including the last separator (empty when there is none).
std::string_view folder_part(std::string_view path);

/// A row's path is the folder line followed directly by the row. A folder line without its final
/// separator ("/photos/v1.2") glues its last part ("v1.2") to the front of every row's name;
/// this is that part, empty for a folder line that ends with its separator.
std::string_view row_prefix(std::string_view folder);

/// The folder that holds the rows' entries: the folder line itself, or for one without its final
/// separator the folder above the glued part ("./" when there is none).
std::string folder_of_rows(std::string_view folder);

/// The path made absolute against the working directory (an empty path names that directory);
/// an absolute path stands as it is. Nothing is resolved: links and ".." stay as they are.
std::string absolute(const std::string& path);

/// The folder with one separator added when it does not end with one.
std::string with_separator(std::string folder);

/// An absolute path with "." and ".." resolved on the text (links not followed) and repeated
/// separators made one; a folder (a path ending with a separator, "." or "..") keeps one
/// separator at its end. A ".." above the root stays at the root.
std::string clean_path(const std::string& path);

/// The path with every link, "." and ".." resolved as the system resolves them, or nothing where
/// that fails (a part missing or not to be entered).
std::optional<std::string> real_path(const std::string& path);

/// True when an entry that is not a folder exists at the path (a link counts as itself and is
/// never followed). An empty path does not exist.
bool file_exists(const std::string& path);

/// What tells one file from another on the disk, whatever its name.
struct FileId {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  friend bool operator==(const FileId&, const FileId&) = default;
};

/// The identity of the entry at the path (a link as itself), or nothing when there is none.
std::optional<FileId> file_id(const std::string& path);

/// 0 when a folder exists at the path (links followed; an empty path is no folder), else the
/// system's error number (ENOTDIR for an entry that is no folder).
int folder_error(const std::string& path);

/// Makes a folder (its parent must exist). Returns 0 or the system's error number (EEXIST when
/// anything is at the path already).
int make_folder(const std::string& path);

/// Renames without ever replacing anything at `to`, also when another program creates `to`
/// meanwhile. Returns 0 or the system's error number. Where the system's no-replace rename is
/// not there, it falls back as RenameWay::no_replace says.
int rename_no_replace(const std::string& from, const std::string& to);

/// How a rename that never replaces anything is made on a mount.
enum class RenameWay {
  /// The system's no-replace rename, which a file system of the kernel keeps itself. Where a file
  /// system refuses the flag, a hard link is tried, then a placeholder.
  no_replace,
  /// A hard link under the new name (refused by the file system when the name is taken), then
  /// the old name removed. Where the file cannot be linked, a placeholder is tried.
  link,
  /// The new name reserved with an exclusive create (refused when the name is taken), then the
  /// file moved onto that placeholder, once it was checked to be still the one made. Another
  /// program that writes into the placeholder or puts its own file there between that check and
  /// the move loses that file: the one gap left.
  placeholder,
  /// None works on the mount: nothing can be renamed there without risking another's file.
  none,
};

/// The way of a folder's mount, with the reason when there is none.
struct RenameWayChoice {
  RenameWay way = RenameWay::no_replace;
  int error_number = 0;  ///< why a link and a placeholder both failed, for RenameWay::none
};

/// The working directory of the process, ending with a separator. Throws brismont::Error
/// "Cannot read the working folder: <reason>".
std::string current_folder();

/// Makes a folder the working directory of the process. Throws brismont::Error
/// "Cannot enter folder <folder>: <reason>".
void enter_folder(const std::string& folder);

/// What an entry of a folder is, links followed (a broken link is `other`).
enum class EntryKind { file, folder, other };

/// What is at the path, links followed: `kind`, or nothing with the system's error number
/// (ENOENT where nothing is there, also when a part of the path is no folder).
struct KindOrError {
  std::optional<EntryKind> kind;
  int error_number = 0;
};
KindOrError followed_kind(const std::string& path);

/// The entries of a folder, one by one in the folder's own order, "." and ".." left out.
class FolderEntries {
 public:
  /// Opens the folder. Throws brismont::Error "Cannot read folder <folder>: <reason>".
  explicit FolderEntries(const std::string& folder);
  ~FolderEntries();
  FolderEntries(const FolderEntries&) = delete;
  FolderEntries& operator=(const FolderEntries&) = delete;

  /// Moves to the next entry; false after the last. Throws brismont::Error as the constructor.
  bool next();
  /// The name of the current entry.
  std::string_view name() const;
  /// What the current entry is. Only an entry whose type the folder does not tell (a link, or a
  /// file system that keeps no types) costs a look at the disk, so ask only for names wanted.
  EntryKind kind() const;

 private:
  std::string folder_;
  void* dir_;  // the system's handle of the open folder
  const ::dirent* entry_ = nullptr;
};

/// True when both paths lead, links followed, to one existing entry.
bool same_entry(const std::string& a, const std::string& b);

/// True when the descriptor is a terminal.
bool is_terminal(int descriptor);

/// One file system of the system's mount table.
struct MountEntry {
  std::string mount_point;  ///< where it is mounted, as the table spells it
  std::string type;         ///< its type: "ext4", "proc", ...
};

/// The system's table of mounted file systems, in its own order; empty when it cannot be read.
std::vector<MountEntry> mount_table();

/// Reads a whole regular file (links followed), never waiting on a pipe or a device. Throws
/// brismont::Error "Cannot open file <path>" when it cannot be opened or is no regular file (a
/// folder, a pipe, a socket, a device); `read_failed` names the error raised when it opens but
/// cannot be read.
std::string read_file(const std::string& path, std::string_view read_failed);

/// An entry on the disk as the system sees it (a link as itself, never followed).
struct Entry {
  FileId id;
  bool folder = false;       ///< a folder
  bool link = false;         ///< a symbolic link
  unsigned owner = 0;        ///< the user who owns it
  bool immutable = false;    ///< never changed, renamed or removed, whoever asks
  bool append_only = false;  ///< only written at its end, never renamed or removed
  bool mount_point = false;  ///< something is mounted on the name: renaming it is refused as busy
};

/// What a rename or a new file would meet at a full path, asked of the disk without changing
/// anything: the folder the entry lies in, found as the system finds it (links and ".." in the
/// path before the name followed), and the entry under the name there.
struct PathLook {
  /// Why that folder cannot be reached or searched (ENOENT, ENOTDIR, EACCES, ELOOP, ENAMETOOLONG;
  /// EINVAL for a path holding a NUL; ENOSYS where this system cannot tell), or 0. When set, only
  /// `name` and `trailing_separator` are known.
  int reach_error = 0;
  int name_error = 0;  ///< why the name cannot be looked up in that folder (ENAMETOOLONG), or 0
  /// Why no entry may be added to or taken from that folder (EACCES, EPERM, EROFS), or 0.
  int write_error = 0;
  FileId folder;                 ///< the folder the entry lies in
  unsigned long long mount = 0;  ///< the mount that folder lies on: a rename never leaves its mount
  std::string name;              ///< the last name of the path, trailing separators left off
  bool trailing_separator =
      false;                   ///< the path ends with a separator: it names a folder or nothing
  std::optional<Entry> entry;  ///< what the name holds, or nothing
  unsigned folder_owner = 0;   ///< the user who owns that folder
  bool folder_sticky = false;  ///< entries of that folder yield only to their or its owner
  bool folder_append_only = false;  ///< entries may be added to that folder, never taken out
};

/// True when this process may take an entry owned by `entry_owner` out of a sticky folder owned
/// by `folder_owner`: it owns one of them, or it may act as the owner of any file.
bool may_take_from_sticky(unsigned folder_owner, unsigned entry_owner);

/// A folder opened once, so that the names under it are reached relative to its handle: cheaper
/// per call than absolute paths, and immune to the folder's path being swapped during a run.
/// Every name given to it is relative to the folder: it names the path folder + name (separators
/// at the start of a name stay inside the folder). A folder not opened, or the empty folder,
/// takes that path as it stands, so Folder("") takes every name as a path of its own.
class Folder {
 public:
  /// Opens the folder, unless `open` is false: then every name is reached by its path.
  explicit Folder(const std::string& folder, bool open = true);
  ~Folder();
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  /// As fs::file_exists, for a name in the folder.
  bool file_exists(const std::string& name) const;
  /// As fs::rename_no_replace, for names in the folder, in the way of its mount. Where a kill
  /// between the two steps of a fallback rename from `to` to `from` left `from` as a second name
  /// of the file at `to`, or as the placeholder made for it, that is removed and the rename is
  /// done: the file is under `to` alone (see fallback_leftover).
  int rename_no_replace(const std::string& from, const std::string& to) const;
  /// True when `from` and `to` are two entries of the folder and `from` is such a leftover.
  bool fallback_leftover(const std::string& from, const std::string& to) const;

  /// How renames in the folder never replace anything. On a mount of the kernel: its
  /// no-replace rename. On a mount served through FUSE, whose no-replace rename may be no more
  /// than a look before a rename that replaces, the first ask tries a link, else an exclusive
  /// create and a move onto it, with two files of its own made and removed in the folder; later
  /// asks give the same answer. A folder not opened takes RenameWay::no_replace.
  RenameWayChoice rename_way() const;
  /// The way, known without trying anything on the disk: for a mount of the kernel, or one of the
  /// kinds served through FUSE that are known here; nothing where only trying tells.
  std::optional<RenameWay> foreseen_rename_way() const;
  /// The kind of mount the folder lies on (asked of the system once).
  const MountInfo& mount_info() const;
  /// As fs::file_id, for a name in the folder.
  std::optional<FileId> file_id(const std::string& name) const;

  /// Where a name leads, as rename_no_replace would find it (see PathLook).
  PathLook look_at(const std::string& name) const;
  /// Why creating or emptying a file for writing under a name would fail (EISDIR, ENOTDIR,
  /// EACCES, EPERM, EROFS, ENOENT, ...), or 0; nothing is created. Only the text before a NUL
  /// counts, as for the system's own calls.
  int create_error(const std::string& name) const;

  /// The name of the entry a name leads to when that lies directly in the opened folder (no
  /// further separator, not "." or ".."), else an empty text.
  std::string direct_name(const std::string& name) const;

  /// True when the folder the name lies in lists an entry spelled exactly as the name's last
  /// part. Where a file system ignores letter case, a look-up finds an entry under any spelling
  /// of its name, while its folder lists it under the one it was given.
  bool lists(const std::string& name) const;

  /// Reads the names of the folders directly in the folder, as long as it holds at most `limit`
  /// entries in all. False, with `folders` empty, when there are more or on any failure. With
  /// `other`, the name of each other entry is handed to it as it is read (also before a failure).
  bool read_folder_names(std::vector<std::string>& folders, std::size_t limit,
                         const std::function<void(std::string_view)>& other = {}) const;

 private:
  class AtPath;
  AtPath at(const std::string& name) const;
  // ENOENT when folder + name is empty, EINVAL when it holds a NUL, else 0.
  int unusable_name(const std::string& name) const;

  std::string base_;   // the folder's path up to and including its last separator
  std::string row_prefix_;  // what follows that separator: a folder given without its final one
  int handle_ = -1;  // open handle of base_, or -1 to take base_ + row_prefix_ + name as it is
  mutable std::optional<RenameWayChoice> way_;  // chosen on the first ask
  mutable std::optional<MountInfo> mount_info_;
};

/// A file written by appending, whose tail can be cut back; for the write-ahead undo file.
class AppendFile {
 public:
  /// Creates or empties the file (a link is followed). Anything but a regular file at the path
  /// (a device, a pipe, a socket, a folder) is refused before it is opened. Throws brismont::Error
  /// "Cannot create file <path>: <reason>".
  explicit AppendFile(const std::string& path);
  ~AppendFile();
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;

  /// Appends bytes; returns 0 or the system's error number (the file is then cut back; when that
  /// fails too, its error is returned).
  int append(std::string_view bytes);
  /// Appends records lying back to back in `bytes`, `lengths` giving the size of each, in as few
  /// writes as the system takes. A record that does not go in whole (a full disk) is cut back, and
  /// none after it is written: returns 0, or the system's error number with `taken` the number of
  /// records before it that are in the file (0 with the file's end unknown where even the cut
  /// failed; its error is then the one returned).
  int append_records(std::string_view bytes, const std::vector<std::size_t>& lengths,
                     std::size_t& taken);
  /// Cuts the file back to `length` bytes; returns 0 or the system's error number.
  int truncate(std::size_t length);
  /// Bytes written so far.
  std::size_t length() const { return length_; }
  /// The identity of the file written, whatever names it now.
  FileId id() const { return id_; }
  /// Flushes the file's data to the disk; returns 0 or the system's error number.
  int sync();
  /// Closes the handle (a file system may refuse to replace a file held open); nothing can be
  /// written after.
  void close();
  /// Removes the file when this object made it (no file was at the path before) and it still
  /// lies where it was made; returns 0 or the system's error number.
  int remove_made();
  /// The file's permission bits.
  unsigned mode() const;
  /// Where the file lies now, whatever it was opened under; nothing when it has no name left
  /// (removed) or the system cannot tell.
  std::optional<std::string> current_path() const;
  /// Opens the file written for reading too, whatever names it now; false where it cannot be
  /// read (a regular file whose mode lets it only be written, or no /proc).
  bool open_reading();
  /// Appends to `out` the `size` bytes from `offset` on, read back from the file; 0 or the
  /// system's error number (EIO for a file shorter than that). Only after open_reading().
  int read_back(std::size_t offset, std::size_t size, std::string& out) const;

 private:
  int handle_ = -1;
  int reading_ = -1;  // a handle of the same file for reading, or -1
  std::size_t length_ = 0;
  FileId id_;
  std::string made_;  // the path of the file this object made, empty when it emptied one
};

/// The identity of the file at the path, links followed, or the system's error number.
struct IdOrError {
  std::optional<FileId> id;
  int error_number = 0;
};
IdOrError followed_id(const std::string& path);

/// Makes a new file at the path holding `bytes` with the permission bits `mode`, never replacing
/// anything there, and flushes it to the disk (the folder's entry too). Returns 0 or the system's
/// error number (EEXIST when the path is taken); a file cut short is removed again.
int write_new_file(const std::string& path, std::string_view bytes, unsigned mode);

/// As write_new_file, under a free name that starts with `prefix` and ends in six characters
/// of its own; the name is put in `made`. Its folder's entry is not flushed. A file system
/// without permission bits (setting them gives ENOSYS, EPERM or EOPNOTSUPP) keeps its own.
int write_temporary_file(const std::string& prefix, std::string_view bytes, unsigned mode,
                         std::string& made);

/// Swaps the entries at two paths in one step; returns 0 or the system's error number (EINVAL or
/// ENOSYS where the file system cannot swap).
int exchange(const std::string& a, const std::string& b);

/// Renames, replacing whatever is at `to`; returns 0 or the system's error number.
int rename_replacing(const std::string& from, const std::string& to);

/// Removes the entry at the path (never a folder); returns 0 or the system's error number.
int remove_file(const std::string& path);

/// Flushes the entries of the folder a path lies in to the disk; returns 0 or the system's error
/// number.
int sync_folder_of(const std::string& path);

namespace detail {
/// A rename that never replaces anything, made in the given way (RenameWay::none refuses with
/// EPERM), with the fallbacks that way names.
int rename_by_way(RenameWay way, int from_dir, const char* from, int to_dir, const char* to);

/// The ways of rename_by_way on their own, without fallbacks, so that tests and benchmarks reach
/// each on any file system.
int rename_by_link(int from_dir, const char* from, int to_dir, const char* to);
int rename_onto_placeholder(int from_dir, const char* from, int to_dir, const char* to);

/// What a kill between the two steps of a fallback rename of a file from `to` to `from` left at
/// `from`, while the file is still at `to`: a second name of it (the link way, on a mount that
/// numbers files by their own identity), or the placeholder made for it (a file of a mark, a
/// token and the name `to`'s last part; beside anything but a folder at `to`).
enum class Leftover { none, second_name, placeholder };
Leftover fallback_leftover(RenameWay way, int from_dir, const char* from, int to_dir,
                           const char* to);
/// Removes `from` when it is still the leftover found (looked at again first); 0, else EEXIST or
/// the system's error number.
int remove_fallback_leftover(Leftover leftover, RenameWay way, int from_dir, const char* from,
                             int to_dir, const char* to);
}  // namespace detail

}  // namespace brismont::fs
