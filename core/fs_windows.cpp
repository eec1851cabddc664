// SPDX-License-Identifier: MIT
// The Windows side of the file-system layer. It is built and tested only on Windows, which these
// machines are not: see README.
#ifdef _WIN32
#include "core/fs.hpp"

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/error.hpp"

namespace brismont::fs {

// Implements the file-system layer on Win32 and the C runtime. Paths are UTF-8 outside and are
// widened just before a system call; text from the system is narrowed on its way back. Failures
// come back as errno values or are thrown as Error. AppendFile keeps its recorded length in step
// with the descriptor's write position, while Folder hands its look-ups and renames to the free
// functions and reports path forecasts as unsupported.
std::wstring to_wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string from_wide(const wchar_t* text) {
  // Length -1 makes the count include the terminator: "C:\" measures 4, and pop_back leaves 3
  // characters. A count of 1 is empty text and 0 is a failure; both give an empty string.
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return {};
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  out.pop_back();
  return out;
}


namespace detail {
// Renames here go through MoveFileExW, so there is no link-based fallback.
int rename_by_link(int, const char*, int, const char*) { return ENOSYS; }
}  // namespace detail

bool file_exists(const std::string& path) {
  if (path.empty()) return false;
  const DWORD attributes = GetFileAttributesW(to_wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

namespace {
// Joins the two index halves into one number: high 1 and low 5 give 4294967301. An invalid handle
// gives no id, so callers may pass an unchecked one; closing it stays with them.
std::optional<FileId> id_of_handle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info)) return std::nullopt;
  return FileId{info.dwVolumeSerialNumber,
                (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}
}  // namespace

std::optional<FileId> file_id(const std::string& path) {
  if (path.empty()) return std::nullopt;
  // Access 0 asks for metadata only, and full sharing keeps other users of the file undisturbed.
  // Backup semantics are required to open a folder, and the reparse flag identifies a link itself,
  // not its target.
  const HANDLE handle = CreateFileW(to_wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  const std::optional<FileId> id = id_of_handle(handle);
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  return id;
}

int folder_error(const std::string& path) {
  if (path.empty()) return ENOENT;
  const DWORD attributes = GetFileAttributesW(to_wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return ENOENT;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : ENOTDIR;
}

int rename_no_replace(const std::string& from, const std::string& to) {
  if (from.empty() || to.empty()) return ENOENT;
  // Without MOVEFILE_REPLACE_EXISTING the move fails when the new name is taken.
  if (MoveFileExW(to_wide(from).c_str(), to_wide(to).c_str(), MOVEFILE_COPY_ALLOWED)) return 0;
  // Two system codes can mean a taken name, and both become EEXIST. Other failures are folded into
  // EACCES.
  return GetLastError() == ERROR_ALREADY_EXISTS || GetLastError() == ERROR_FILE_EXISTS ? EEXIST : EACCES;
}

std::string error_text(int error_number) { return std::strerror(error_number); }

std::string current_folder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    // On success the count leaves out the terminator; when the buffer is too small it includes it.
    // A folder of 300 characters first returns 301, the buffer grows to that, and the next call
    // returns 300, which fits. It loops because the folder may change between calls.
    const DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(path.size()), path.data());
    if (n == 0) throw Error("Cannot read the working folder: error " + std::to_string(GetLastError()));
    if (n < path.size()) break;
    path.resize(n);
  }
  return with_separator(from_wide(path.c_str()));
}

void enter_folder(const std::string& folder) {
  if (folder.empty() || !SetCurrentDirectoryW(to_wide(folder).c_str()))
    throw Error("Cannot enter folder " + folder + ": error " + std::to_string(GetLastError()));
}

std::vector<MountEntry> mount_table() {
  // The drives stand for the mounted file systems: "C:\\", "D:\\", ...
  std::vector<MountEntry> table;
  wchar_t drives[512];
  const DWORD n = GetLogicalDriveStringsW(512, drives);
  // The buffer holds strings ended by NUL, one after another, with an empty one last; "C:\"
  // advances the pointer by 4. A count of 0 is a failure and one of 512 or more means the list did
  // not fit, so the table stays empty.
  for (const wchar_t* d = drives; n > 0 && n < 512 && *d != L'\0'; d += std::wcslen(d) + 1)
    table.push_back({from_wide(d), ""});
  return table;
}

std::string read_file(const std::string& path, std::string_view read_failed) {
  std::ifstream in(std::filesystem::path(to_wide(path)), std::ios::binary);
  if (!in) throw cannot_open_file(path, ENOENT);
  std::string bytes(std::istreambuf_iterator<char>(in), {});
  if (in.bad()) throw Error(std::string(read_failed));
  return bytes;
}

AppendFile::AppendFile(const std::string& path) {
  // Binary mode stops newline translation, which would make the file longer than the recorded
  // length. Other openers may read the file but not write it.
  if (_wsopen_s(&handle_, to_wide(path).c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _SH_DENYWR,
                _S_IREAD | _S_IWRITE) != 0)
    throw cannot_create_file(path, errno);
  // The descriptor still owns this handle, so it must not be closed here.
  id_ = id_of_handle(reinterpret_cast<HANDLE>(_get_osfhandle(handle_))).value_or(FileId{});
}
AppendFile::~AppendFile() {
  if (handle_ >= 0) _close(handle_);
}
int AppendFile::append(std::string_view bytes) {
  if (_write(handle_, bytes.data(), static_cast<unsigned>(bytes.size())) == static_cast<int>(bytes.size())) {
    length_ += bytes.size();
    return 0;
  }
  // Part of the bytes may have been written, so the file is cut back to the length before this
  // append.
  truncate(length_);
  return EIO;
}
// Resizing does not move the write position, so the seek is needed for the next append to start at
// the new end. The recorded length changes only once both have succeeded.
int AppendFile::truncate(std::size_t length) {
  if (_chsize_s(handle_, static_cast<long long>(length)) != 0 ||
      _lseeki64(handle_, static_cast<long long>(length), SEEK_SET) < 0)
    return EIO;
  length_ = length;
  return 0;
}
int AppendFile::sync() { return _commit(handle_) == 0 ? 0 : errno; }

struct Folder::Target {};
Folder::Folder(const std::string& folder) : base_(folder) {}
Folder::~Folder() = default;
// The fs:: prefix is needed: the bare name would find this member and call itself without end.
bool Folder::file_exists(const std::string& path) const { return fs::file_exists(path); }
std::string_view Folder::direct_name(const std::string&) const { return {}; }
// An empty list with false means the names could not be read, not that the folder is empty.
bool Folder::read_folder_names(std::vector<std::string>& folders, std::size_t) const {
  folders.clear();
  return false;
}
std::optional<FileId> Folder::file_id(const std::string& path) const { return fs::file_id(path); }
// This side cannot tell how the system will resolve a path: a forecast marks such pairs unknown.
Place Folder::place(const std::string& path) const {
  Place p;
  p.reach_error = ENOSYS;
  p.name = std::string(name_part(path));
  return p;
}
// Nothing is checked here, so 0 is no promise: an obstacle first shows when the file is opened.
int Folder::create_error(const std::string&) const { return 0; }
int Folder::rename_no_replace(const std::string& from, const std::string& to) const {
  return fs::rename_no_replace(from, to);
}

}  // namespace brismont::fs
#endif
