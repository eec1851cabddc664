// SPDX-License-Identifier: MIT
// A disk that remembers what the kernel told it, in order: a FUSE file system of two files.
//   /disk     the disk, held in BACKING (a sparse file); a loop device goes over it
//   /control  every write to it is logged as a mark (its bytes are the mark's label)
// Every write to /disk is logged with its offset and bytes, and every fsync (the loop device's
// cache flush) as a flush, in the order they were served. One thread serves every request, so
// the log order is the order of service; /disk is opened with direct_io, so the kernel keeps no
// cache of its own between the loop device and this program and each write arrives when made.
//
// Log records, little-endian: type (1 byte), offset (8 bytes), length (4 bytes), then for a
// write or a mark the length bytes. Types: 'W' write, 'S' fsync (the flush point), 'C' a flush
// on close (no promise of durability), 'M' mark.
//
// Usage: logging_disk BACKING LOG [--flush-delay-ms N] MOUNTPOINT [FUSE options]
// The flush delay stands for a slow medium (a memory stick takes tens of ms to flush).
#define FUSE_USE_VERSION 31

#include <fuse.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Disk {
  int backing = -1;
  off_t size = 0;
  std::FILE* log = nullptr;
  int flush_delay_ms = 0;
  bool log_failed = false;
};

Disk disk;

constexpr const char* kDisk = "/disk";
constexpr const char* kControl = "/control";

void put_le(std::vector<unsigned char>& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// A record that cannot be logged makes the whole log worthless: the request fails too, so the
// run on top sees an I/O error instead of a log that silently misses a write.
bool log_record(char type, std::uint64_t offset, const char* data, std::size_t length) {
  std::vector<unsigned char> head;
  head.push_back(static_cast<unsigned char>(type));
  put_le(head, offset, 8);
  put_le(head, length, 4);
  if (std::fwrite(head.data(), 1, head.size(), disk.log) != head.size() ||
      (length > 0 && std::fwrite(data, 1, length, disk.log) != length)) {
    disk.log_failed = true;
  }
  return !disk.log_failed;
}

int do_getattr(const char* path, struct stat* st, fuse_file_info*) {
  std::memset(st, 0, sizeof *st);
  if (std::strcmp(path, "/") == 0) {
    st->st_mode = S_IFDIR | 0755;
    st->st_nlink = 2;
  } else if (std::strcmp(path, kDisk) == 0) {
    st->st_mode = S_IFREG | 0600;
    st->st_nlink = 1;
    st->st_size = disk.size;
  } else if (std::strcmp(path, kControl) == 0) {
    st->st_mode = S_IFREG | 0200;
    st->st_nlink = 1;
  } else {
    return -ENOENT;
  }
  return 0;
}

int do_readdir(const char* path, void* buf, fuse_fill_dir_t fill, off_t, fuse_file_info*,
               fuse_readdir_flags) {
  if (std::strcmp(path, "/") != 0) return -ENOENT;
  for (const char* name : {".", "..", kDisk + 1, kControl + 1})
    fill(buf, name, nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  return 0;
}

int do_open(const char* path, fuse_file_info* fi) {
  if (std::strcmp(path, kDisk) == 0) {
    fi->direct_io = 1;
    return 0;
  }
  if (std::strcmp(path, kControl) == 0) {
    fi->direct_io = 1;
    return (fi->flags & O_ACCMODE) == O_RDONLY ? -EACCES : 0;
  }
  return -ENOENT;
}

int do_truncate(const char* path, off_t, fuse_file_info*) {
  // "echo mark > control" opens with O_TRUNC; the disk keeps its size.
  return std::strcmp(path, kControl) == 0 ? 0 : -EPERM;
}

int do_read(const char* path, char* buf, std::size_t size, off_t offset, fuse_file_info*) {
  if (std::strcmp(path, kDisk) != 0) return -EACCES;
  if (offset >= disk.size) return 0;
  if (static_cast<off_t>(size) > disk.size - offset) size = disk.size - offset;
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::pread(disk.backing, buf + done, size - done, offset + done);
    if (got < 0) return -errno;
    if (got == 0) {  // a hole at the end of a sparse file reads as zeros
      std::memset(buf + done, 0, size - done);
      break;
    }
    done += got;
  }
  return static_cast<int>(size);
}

int do_write(const char* path, const char* buf, std::size_t size, off_t offset, fuse_file_info*) {
  if (std::strcmp(path, kControl) == 0) {
    if (!log_record('M', 0, buf, size) || std::fflush(disk.log) != 0) return -EIO;
    return static_cast<int>(size);
  }
  if (std::strcmp(path, kDisk) != 0) return -ENOENT;
  if (offset >= disk.size) return -ENOSPC;
  if (static_cast<off_t>(size) > disk.size - offset) size = disk.size - offset;
  if (!log_record('W', offset, buf, size)) return -EIO;
  std::size_t done = 0;
  while (done < size) {
    const ssize_t put = ::pwrite(disk.backing, buf + done, size - done, offset + done);
    if (put < 0) return -errno;
    done += put;
  }
  return static_cast<int>(size);
}

int do_fsync(const char* path, int, fuse_file_info*) {
  if (std::strcmp(path, kDisk) != 0) return 0;
  if (disk.flush_delay_ms > 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(disk.flush_delay_ms));
  // The log is flushed here so that a reader never sees a flush whose writes are missing.
  if (!log_record('S', 0, nullptr, 0) || std::fflush(disk.log) != 0) return -EIO;
  return 0;
}

int do_flush(const char* path, fuse_file_info*) {
  if (std::strcmp(path, kDisk) != 0) return 0;
  return log_record('C', 0, nullptr, 0) ? 0 : -EIO;
}

void do_destroy(void*) {
  if (std::fflush(disk.log) != 0) disk.log_failed = true;
}

[[noreturn]] void usage() {
  std::fprintf(stderr,
               "usage: logging_disk BACKING LOG [--flush-delay-ms N] MOUNTPOINT [FUSE options]\n");
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) usage();
  const char* backing_path = argv[1];
  const char* log_path = argv[2];
  int first_fuse_arg = 3;
  if (std::strcmp(argv[3], "--flush-delay-ms") == 0) {
    if (argc < 6) usage();
    char* end = nullptr;
    disk.flush_delay_ms = static_cast<int>(std::strtol(argv[4], &end, 10));
    if (*end != '\0' || disk.flush_delay_ms < 0) usage();
    first_fuse_arg = 5;
  }

  disk.backing = ::open(backing_path, O_RDWR);
  if (disk.backing < 0) {
    std::perror(backing_path);
    return 1;
  }
  struct stat st {};
  if (::fstat(disk.backing, &st) != 0) {
    std::perror(backing_path);
    return 1;
  }
  disk.size = st.st_size;
  disk.log = std::fopen(log_path, "wb");
  if (!disk.log) {
    std::perror(log_path);
    return 1;
  }
  static char log_buffer[1 << 20];
  std::setvbuf(disk.log, log_buffer, _IOFBF, sizeof log_buffer);

  fuse_operations ops{};
  ops.getattr = do_getattr;
  ops.readdir = do_readdir;
  ops.open = do_open;
  ops.truncate = do_truncate;
  ops.read = do_read;
  ops.write = do_write;
  ops.fsync = do_fsync;
  ops.flush = do_flush;
  ops.destroy = do_destroy;

  // Single-threaded (-s) keeps the log in the order of service; in the foreground (-f) so the
  // driver owns the process and knows when the log is complete.
  std::vector<char*> fuse_args = {argv[0], const_cast<char*>("-f"), const_cast<char*>("-s")};
  for (int i = first_fuse_arg; i < argc; ++i) fuse_args.push_back(argv[i]);
  const int status = fuse_main(static_cast<int>(fuse_args.size()), fuse_args.data(), &ops, nullptr);
  if (std::fclose(disk.log) != 0) disk.log_failed = true;
  if (disk.log_failed) {
    std::fprintf(stderr, "logging_disk: the log could not be written: %s\n", log_path);
    return 1;
  }
  return status;
}
