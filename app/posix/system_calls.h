// SPDX-License-Identifier: MIT
// The system calls the kept folder makes, in one table, so that a test can have any of them fail
// (or write less than asked, or be interrupted) without touching the disk's real behaviour.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

namespace tavrel::app::posix {

// Each call behaves as the system call it is named for: -1 (or null) with errno set on failure.
struct SystemCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*read)(int fd, void* bytes, std::size_t size);
  ssize_t (*write)(int fd, const void* bytes, std::size_t size);
  int (*fsync)(int fd);
  int (*close)(int fd);
  int (*rename)(const char* from, const char* to);
  // renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE): fails with EEXIST rather than
  // replace `to`, with EINVAL or ENOSYS where the file system or kernel cannot.
  int (*rename_noreplace)(const char* from, const char* to);
  int (*link)(const char* from, const char* to);
  int (*unlink)(const char* path);
  int (*mkdir)(const char* path, mode_t mode);
  int (*flock)(int fd, int operation);
  int (*fstat)(int fd, struct stat* status);
  int (*stat)(const char* path, struct stat* status);
  DIR* (*opendir)(const char* path);
  struct dirent* (*readdir)(DIR* folder);
  int (*closedir)(DIR* folder);
  int (*kill)(pid_t process, int signal);
};

// Returns the table of the system's own calls.
const SystemCalls& system_calls();

}  // namespace tavrel::app::posix
