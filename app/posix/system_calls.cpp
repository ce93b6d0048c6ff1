// SPDX-License-Identifier: MIT
#include "app/posix/system_calls.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>

namespace tavrel::app::posix {
namespace {

// open is variadic and may be a fortified inline function: a plain function to point at.
int open_file(const char* path, int flags, mode_t mode) {
  return ::open(path, flags, mode);
}

int rename_without_replacing(const char* from, const char* to) {
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

const SystemCalls kSystemCalls = {
    .open = open_file,
    .read = ::read,
    .write = ::write,
    .fsync = ::fsync,
    .close = ::close,
    .rename = ::rename,
    .rename_noreplace = rename_without_replacing,
    .link = ::link,
    .unlink = ::unlink,
    .mkdir = ::mkdir,
    .flock = ::flock,
    .fstat = ::fstat,
    .stat = ::stat,
    .opendir = ::opendir,
    .readdir = ::readdir,
    .closedir = ::closedir,
    .kill = ::kill,
};

}  // namespace

const SystemCalls& system_calls() {
  return kSystemCalls;
}

}  // namespace tavrel::app::posix
