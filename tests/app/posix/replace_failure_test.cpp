// SPDX-License-Identifier: MIT
// Every step of a replace failing in turn, through the folder's table of system calls: the old
// file's bytes survive intact (or, where the step that failed comes after the rename, the new file
// is there whole), no temporary file is left and no descriptor stays open. Short writes and writes
// interrupted by a signal still write everything. A remove syncs the folder as well.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <string>

#include "app/posix/kept_folder.h"
#include "temporary_folder.h"

namespace tavrel::app::posix {
namespace {

// What the fake calls do: which call fails and how, how much a write writes at most, and whether
// every other write is interrupted before it writes anything.
struct Faults {
  std::string call;  // "open", "write", "fsync", "close" or "rename"
  int at = 0;        // the call's number among those of its kind, from 1
  int error = 0;     // the errno it fails with; 0 for a write that writes nothing
  std::size_t most_written = static_cast<std::size_t>(-1);
  bool interrupt_every_other_write = false;
  std::map<std::string, int> made;  // how many calls of each kind were made
};
Faults g_faults;

// Returns whether this call (the next of its kind) is to fail.
bool fails(const std::string& call) {
  const int number = ++g_faults.made[call];
  if (call != g_faults.call || number != g_faults.at) return false;
  errno = g_faults.error;
  return true;
}

int fake_open(const char* path, int flags, mode_t mode) {
  return fails("open") ? -1 : system_calls().open(path, flags, mode);
}

ssize_t fake_write(int fd, const void* bytes, std::size_t size) {
  if (g_faults.interrupt_every_other_write && ++g_faults.made["interrupted"] % 2 == 1) {
    errno = EINTR;
    return -1;
  }
  if (fails("write")) return g_faults.error == 0 ? 0 : -1;
  return system_calls().write(fd, bytes, std::min(size, g_faults.most_written));
}

int fake_fsync(int fd) {
  return fails("fsync") ? -1 : system_calls().fsync(fd);
}

// Linux closes the descriptor whatever close returns.
int fake_close(int fd) {
  const bool failing = fails("close");
  system_calls().close(fd);
  if (failing) errno = g_faults.error;
  return failing ? -1 : 0;
}

int fake_rename(const char* from, const char* to) {
  return fails("rename") ? -1 : system_calls().rename(from, to);
}

SystemCalls fake_calls() {
  SystemCalls calls = system_calls();
  calls.open = fake_open;
  calls.write = fake_write;
  calls.fsync = fake_fsync;
  calls.close = fake_close;
  calls.rename = fake_rename;
  return calls;
}

// Returns how many descriptors this process has open.
int open_descriptors() {
  int count = 0;
  if (DIR* folder = opendir("/proc/self/fd")) {
    while (readdir(folder) != nullptr) ++count;
    closedir(folder);
  }
  return count;
}

const std::string kOld = "the last good copy\n";
// Three writes of at most 5 bytes.
const std::string kNew = "a new copy, 14";

struct FailingStep {
  const char* name;
  const char* call;
  int at;
  int error;
  bool renamed;  // the step comes after the rename: the new file is in place
};

const FailingStep kFailingSteps[] = {
    {"open_temporary", "open", 1, ENOSPC, false},
    {"first_write", "write", 1, ENOSPC, false},
    {"second_write", "write", 2, EIO, false},
    {"last_write", "write", 3, EDQUOT, false},
    // A write that writes nothing would otherwise be tried for ever.
    {"write_of_nothing", "write", 2, 0, false},
    {"sync_file", "fsync", 1, EIO, false},
    // Where close reports a deferred write error (NFS).
    {"close_file", "close", 1, EIO, false},
    {"rename", "rename", 1, EACCES, false},
    {"open_folder", "open", 2, EMFILE, true},
    {"sync_folder", "fsync", 2, EIO, true},
};

TEST(ReplaceFailure, LastGoodCopySurvivesEveryStepFailing) {
  const std::optional<std::string> olds[] = {kOld, std::nullopt};
  for (const std::optional<std::string>& old : olds) {
    for (const FailingStep& step : kFailingSteps) {
      SCOPED_TRACE(std::string(step.name) + (old ? ", over an old file" : ", a new file"));
      TemporaryFolder temporary;
      if (old) write_file(temporary / "doc.txt", *old);
      g_faults = {};
      g_faults.call = step.call;
      g_faults.at = step.at;
      g_faults.error = step.error;
      g_faults.most_written = 5;
      KeptFolder folder(temporary.path(), fake_calls());
      const int descriptors = open_descriptors();

      const keep::Failure failure = folder.replace("doc.txt", kNew);

      EXPECT_EQ(g_faults.made[step.call], step.at) << "the failing call was not made";
      EXPECT_EQ(failure, reason_of(step.error == 0 ? EIO : step.error));
      EXPECT_EQ(open_descriptors(), descriptors);
      if (step.renamed) {
        EXPECT_EQ(read_file(temporary / "doc.txt"), kNew);
        EXPECT_EQ(names_in(temporary.path()), std::set<std::string>{"doc.txt"});
      } else if (old) {
        EXPECT_EQ(read_file(temporary / "doc.txt"), *old);
        EXPECT_EQ(names_in(temporary.path()), std::set<std::string>{"doc.txt"});
      } else {
        EXPECT_EQ(names_in(temporary.path()), std::set<std::string>{});
      }
    }
  }
}

TEST(ReplaceFailure, ShortAndInterruptedWritesWriteEverything) {
  TemporaryFolder temporary;
  write_file(temporary / "doc.txt", kOld);
  g_faults = {};
  g_faults.most_written = 1;
  g_faults.interrupt_every_other_write = true;
  KeptFolder folder(temporary.path(), fake_calls());

  EXPECT_EQ(folder.replace("doc.txt", kNew), "");
  EXPECT_EQ(read_file(temporary / "doc.txt"), kNew);
  EXPECT_EQ(g_faults.made["write"], static_cast<int>(kNew.size()));
  EXPECT_EQ(g_faults.made["interrupted"], static_cast<int>(2 * kNew.size()));
  EXPECT_EQ(names_in(temporary.path()), std::set<std::string>{"doc.txt"});
}

// Removing syncs the folder too: its failure is said, though the file has gone.
TEST(RemoveFailure, FolderSyncFailingIsSaid) {
  TemporaryFolder temporary;
  write_file(temporary / "doc.txt", kOld);
  g_faults = {};
  g_faults.call = "fsync";
  g_faults.at = 1;
  g_faults.error = EIO;
  KeptFolder folder(temporary.path(), fake_calls());
  EXPECT_EQ(folder.remove("doc.txt"), reason_of(EIO));
  EXPECT_EQ(names_in(temporary.path()), std::set<std::string>{});
  EXPECT_EQ(folder.remove("doc.txt"), "");
  EXPECT_EQ(g_faults.made["fsync"], 1) << "nothing to sync for a file that was not there";
}

}  // namespace
}  // namespace tavrel::app::posix
