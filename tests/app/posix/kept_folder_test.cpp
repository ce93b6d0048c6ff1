// SPDX-License-Identifier: MIT
// The Linux folder's calls on the disk: reads bounded and refusing what is not a file, renames
// that never replace, removes, locks that exclude every other open of the file (in this process
// too) and survive a forgetter's removal, and where the folder is.
#include "app/posix/kept_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

#include "temporary_folder.h"

namespace tavrel::app::posix {
namespace {

// Each test gets a fresh temporary folder and a KeptFolder over it. m_temporary is declared before
// m_folder, so it is constructed first and its path exists when m_folder is built from it.
class KeptFolderTest : public testing::Test {
 protected:
  TemporaryFolder m_temporary;
  KeptFolder m_folder{m_temporary.path()};
};

// One row of the bounded-read table: the bytes stored in the file, the limit passed to read, and
// the bytes and truncated flag expected back.
struct BoundedRead {
  const char* name;
  std::string stored;
  std::size_t limit;
  std::string read;
  bool truncated;
};

// Truncation means bytes past the limit were dropped. For example, "abcdef" with limit 4 reads
// "abcd", truncated. A one-byte file with limit 0 is truncated too, while an empty file never is.
// The large rows store 3 MiB (3 << 20) against limits of 5 MiB and 1 MiB.
const BoundedRead kBoundedReads[] = {
    {"under_the_limit", "abc", 10, "abc", false},
    {"exactly_the_limit", "abcd", 4, "abcd", false},
    {"over_the_limit", "abcdef", 4, "abcd", true},
    {"empty", "", 4, "", false},
    {"nothing_allowed", "a", 0, "", true},
    // Past the read's first chunk.
    {"large", std::string(3 << 20, 'x'), 5 << 20, std::string(3 << 20, 'x'), false},
    {"large_over", std::string(3 << 20, 'x'), 1 << 20, std::string(1 << 20, 'x'), true},
};

// Every row reuses file.txt, and write_file truncates it, so a shorter row never sees an earlier
// row's bytes. The bytes are compared with EXPECT_TRUE rather than EXPECT_EQ so that a failure
// prints only a size, not megabytes of 'x'.
TEST_F(KeptFolderTest, ReadsAtMostTheLimit) {
  for (const BoundedRead& row : kBoundedReads) {
    SCOPED_TRACE(row.name);
    write_file(m_temporary / "file.txt", row.stored);
    const keep::Contents contents = m_folder.read("file.txt", row.limit);
    EXPECT_EQ(contents.failure, "");
    EXPECT_TRUE(contents.bytes == row.read) << contents.bytes.size() << " bytes read";
    EXPECT_EQ(contents.truncated, row.truncated);
  }
}

// A missing file is not a failure: no failure text, no bytes, and not truncated.
TEST_F(KeptFolderTest, MissingFileReadsEmpty) {
  const keep::Contents contents = m_folder.read("missing.txt", 100);
  EXPECT_EQ(contents.failure, "");
  EXPECT_EQ(contents.bytes, "");
  EXPECT_FALSE(contents.truncated);
}

TEST_F(KeptFolderTest, WhatIsNoFileFailsToRead) {
  ASSERT_EQ(mkdir((m_temporary / "folder.txt").c_str(), 0700), 0);
  EXPECT_EQ(m_folder.read("folder.txt", 100).failure, reason_of(EISDIR));
  // A pipe with no writer would hold an open for reading for ever.
  ASSERT_EQ(mkfifo((m_temporary / "pipe.txt").c_str(), 0600), 0);
  // Only some failure is required here, not a particular errno. The test finishing at all shows
  // the read did not block on the pipe.
  EXPECT_NE(m_folder.read("pipe.txt", 100).failure, "");
}

TEST_F(KeptFolderTest, UnreadableFileFailsToRead) {
  // Root ignores permission bits, so mode 0 below would not stop the read.
  if (geteuid() == 0) GTEST_SKIP() << "running as root, which reads any file";
  write_file(m_temporary / "secret.txt", "hidden");
  ASSERT_EQ(chmod((m_temporary / "secret.txt").c_str(), 0), 0);
  const keep::Contents contents = m_folder.read("secret.txt", 100);
  EXPECT_EQ(contents.failure, reason_of(EACCES));
  EXPECT_EQ(contents.bytes, "");
}

TEST_F(KeptFolderTest, ReplaceMakesOrReplacesTheFileWhole) {
  // Replace returns an empty failure on success. It makes the file, grows it, then empties it. The
  // final listing shows no temporary file was left behind.
  EXPECT_EQ(m_folder.replace("doc.txt", "first"), "");
  EXPECT_EQ(read_file(m_temporary / "doc.txt"), "first");
  EXPECT_EQ(m_folder.replace("doc.txt", "second, longer"), "");
  EXPECT_EQ(read_file(m_temporary / "doc.txt"), "second, longer");
  EXPECT_EQ(m_folder.replace("doc.txt", ""), "");
  EXPECT_EQ(read_file(m_temporary / "doc.txt"), "");
  EXPECT_EQ(names_in(m_temporary.path()), std::set<std::string>{"doc.txt"});
}

TEST_F(KeptFolderTest, ReplaceRemovesTemporaryFilesOfEndedWritersOnly) {
  // A process that has ended: a child, waited for.
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  ASSERT_GT(ended, 0);
  ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
  // Temporary names take the form ".<name>.<pid>-1.tmp". The third name has an ended pid but
  // belongs to another file, so replacing doc.txt leaves it. Only the first name is expected to
  // go.
  const std::string left = ".doc.txt." + std::to_string(ended) + "-1.tmp";
  const std::string running = ".doc.txt." + std::to_string(getppid()) + "-1.tmp";
  const std::string other_name = ".other.txt." + std::to_string(ended) + "-1.tmp";
  for (const std::string& name : {left, running, other_name}) write_file(m_temporary / name, "x");

  EXPECT_EQ(m_folder.replace("doc.txt", "new"), "");
  EXPECT_EQ(names_in(m_temporary.path()), (std::set<std::string>{"doc.txt", running, other_name}));
}

// An existing target gives EEXIST and leaves both files as they were. A fresh target takes the
// source's bytes. A missing source gives some failure.
TEST_F(KeptFolderTest, RenameNeverReplaces) {
  write_file(m_temporary / "a.txt", "a");
  write_file(m_temporary / "b.txt", "b");
  EXPECT_EQ(m_folder.rename("a.txt", "b.txt"), reason_of(EEXIST));
  EXPECT_EQ(read_file(m_temporary / "a.txt"), "a");
  EXPECT_EQ(read_file(m_temporary / "b.txt"), "b");
  EXPECT_EQ(m_folder.rename("a.txt", "c.txt"), "");
  EXPECT_EQ(names_in(m_temporary.path()), (std::set<std::string>{"b.txt", "c.txt"}));
  EXPECT_EQ(read_file(m_temporary / "c.txt"), "a");
  EXPECT_NE(m_folder.rename("missing.txt", "d.txt"), "");
}

// A file system without RENAME_NOREPLACE (renameat2 fails with EINVAL).
int rename_unsupported(const char*, const char*) {
  errno = EINVAL;
  return -1;
}

// Here rename_noreplace always fails with EINVAL, yet the expectations are the same as in
// RenameNeverReplaces. The folder must therefore still refuse an existing target by another route.
TEST_F(KeptFolderTest, RenameWithoutRenameat2StillNeverReplaces) {
  SystemCalls calls = system_calls();
  calls.rename_noreplace = rename_unsupported;
  KeptFolder folder(m_temporary.path(), calls);
  write_file(m_temporary / "a.txt", "a");
  write_file(m_temporary / "b.txt", "b");
  EXPECT_EQ(folder.rename("a.txt", "b.txt"), reason_of(EEXIST));
  EXPECT_EQ(read_file(m_temporary / "b.txt"), "b");
  EXPECT_EQ(folder.rename("a.txt", "c.txt"), "");
  EXPECT_EQ(names_in(m_temporary.path()), (std::set<std::string>{"b.txt", "c.txt"}));
  EXPECT_EQ(read_file(m_temporary / "c.txt"), "a");
}

// The second remove is of a file already gone, and it still returns an empty failure.
TEST_F(KeptFolderTest, RemoveOfAMissingFileIsNoFailure) {
  write_file(m_temporary / "a.txt", "a");
  EXPECT_EQ(m_folder.remove("a.txt"), "");
  EXPECT_EQ(m_folder.remove("a.txt"), "");
  EXPECT_EQ(names_in(m_temporary.path()), std::set<std::string>{});
}

// Lock returns null when the lock cannot be taken. A second lock on the same name fails from the
// same KeptFolder and from another KeptFolder over the same folder. A different name is
// unaffected.
TEST_F(KeptFolderTest, LockExcludesEveryOtherLockInThisProcess) {
  std::unique_ptr<keep::Lock> first = m_folder.lock("doc.lock");
  ASSERT_TRUE(first);
  // flock belongs to the open file description: a second open in the same process conflicts.
  EXPECT_FALSE(m_folder.lock("doc.lock"));
  KeptFolder same_folder(m_temporary.path());
  EXPECT_FALSE(same_folder.lock("doc.lock"));
  EXPECT_TRUE(m_folder.lock("other.lock"));
  first.reset();
  // The unique_ptr returned inside the expectation is a temporary, destroyed at the end of the
  // full expression, so this lock and the one above are released at once.
  EXPECT_TRUE(m_folder.lock("doc.lock"));
  // The lock's file stays unless asked to go.
  EXPECT_TRUE(names_in(m_temporary.path()).contains("doc.lock"));
}

// Returns whether a child process could take the lock.
bool child_takes_lock(const std::string& folder, const std::string& name) {
  // The child builds its own KeptFolder and reports through its exit status. _exit skips atexit
  // handlers and static destructors, which belong to the parent's test run.
  const pid_t child = fork();
  if (child == 0) {
    KeptFolder kept(folder);
    _exit(kept.lock(name) ? 0 : 1);
  }
  int status = 0;
  // A failed fork or wait gives false. Otherwise the answer is true only for a normal exit with
  // status 0.
  if (child < 0 || waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The lock is released at the closing brace of this block, so only the second child can take it.
TEST_F(KeptFolderTest, LockExcludesOtherProcesses) {
  {
    std::unique_ptr<keep::Lock> lock = m_folder.lock("doc.lock");
    ASSERT_TRUE(lock);
    EXPECT_FALSE(child_takes_lock(m_temporary.path(), "doc.lock"));
  }
  EXPECT_TRUE(child_takes_lock(m_temporary.path(), "doc.lock"));
}

// After remove_when_released the file stays, and stays locked, while held. Releasing it removes
// the file, leaving the folder empty. The final lock shows a missing file is made anew.
TEST_F(KeptFolderTest, LockRemovedWhenReleasedIsHeldToTheEnd) {
  std::unique_ptr<keep::Lock> lock = m_folder.lock("doc.lock");
  ASSERT_TRUE(lock);
  lock->remove_when_released();
  EXPECT_TRUE(names_in(m_temporary.path()).contains("doc.lock"));
  EXPECT_FALSE(child_takes_lock(m_temporary.path(), "doc.lock"));
  lock.reset();
  EXPECT_EQ(names_in(m_temporary.path()), std::set<std::string>{});
  EXPECT_TRUE(m_folder.lock("doc.lock"));
}

// Just after this process opened the lock's file and before its flock, a forgetter removes the
// file (holding its lock, then giving it up) and another process makes it anew.
std::string g_forgotten_path;
// This stands in for the folder's flock. On its first call only, it unlinks and recreates the
// named file, so fd refers to the removed file when the real flock runs. Clearing the path makes
// every later call a plain flock.
int flock_after_forgetter(int fd, int operation) {
  if (!g_forgotten_path.empty()) {
    unlink(g_forgotten_path.c_str());
    write_file(g_forgotten_path, "");
    g_forgotten_path.clear();
  }
  return flock(fd, operation);
}

TEST_F(KeptFolderTest, LockTakesTheFileItsNameNames) {
  SystemCalls calls = system_calls();
  calls.flock = flock_after_forgetter;
  KeptFolder folder(m_temporary.path(), calls);
  write_file(m_temporary / "doc.lock", "");
  g_forgotten_path = m_temporary / "doc.lock";
  std::unique_ptr<keep::Lock> lock = folder.lock("doc.lock");
  ASSERT_TRUE(lock);
  // Locking must have gone through the hook at least once, or the test proves nothing.
  EXPECT_TRUE(g_forgotten_path.empty()) << "the forgetter never ran";
  // Locked on the file the name names now, not on the one removed.
  EXPECT_FALSE(m_folder.lock("doc.lock"));
  EXPECT_FALSE(child_takes_lock(m_temporary.path(), "doc.lock"));
}

// Sets an environment variable (or unsets it, for null) until the end of the scope.
class Variable {
 public:
  // The old value is copied into a std::string because setenv may overwrite the string getenv
  // returned.
  Variable(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    set(value);
  }
  // Restores the saved value, or unsets the variable if it had none.
  ~Variable() { set(m_old ? m_old->c_str() : nullptr); }
  Variable(const Variable&) = delete;
  Variable& operator=(const Variable&) = delete;

 private:
  void set(const char* value) {
    if (value != nullptr) {
      setenv(m_name, value, 1);
    } else {
      unsetenv(m_name);
    }
  }
  // Not owned: the caller's string must outlive the Variable.
  const char* m_name;
  std::optional<std::string> m_old;
};

// The home directory from the password entry of the real user id, or empty when there is no entry.
std::string home_in_user_database() {
  const struct passwd* entry = getpwuid(getuid());
  return entry != nullptr ? entry->pw_dir : "";
}

struct PathCase {
  const char* name;
  const char* state_home;  // null: unset
  const char* home;        // null: unset
  std::string folder;
};

// An absolute XDG_STATE_HOME gets "/tavrel" appended. A relative or empty one is ignored in favour
// of HOME plus "/.local/state/tavrel". An unset or empty HOME falls back to the user database.
TEST(KeptFolderPath, FollowsTheStateHomeElseTheHome) {
  const PathCase cases[] = {
      {"state_home", "/x/state", "/home/u", "/x/state/tavrel"},
      {"state_home_relative", "x/state", "/home/u", "/home/u/.local/state/tavrel"},
      {"state_home_empty", "", "/home/u", "/home/u/.local/state/tavrel"},
      {"no_state_home", nullptr, "/home/u", "/home/u/.local/state/tavrel"},
      {"no_home", nullptr, nullptr, home_in_user_database() + "/.local/state/tavrel"},
      {"home_empty", nullptr, "", home_in_user_database() + "/.local/state/tavrel"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Both Variables restore their variables at the end of each iteration, so the cases do not
    // leak into one another.
    const Variable state_home("XDG_STATE_HOME", c.state_home);
    const Variable home("HOME", c.home);
    EXPECT_EQ(kept_folder_path(), c.folder);
  }
}

// The window shows the reason as UTF-8 whatever the locale's character set: GBK here.
TEST(ReasonOf, IsTheSystemReasonInTheUsersLanguageAsUtf8) {
  if (access("/usr/share/locale/zh_CN/LC_MESSAGES/libc.mo", R_OK) != 0) {
    GTEST_SKIP() << "the C library's Chinese messages (libc-l10n) are not installed";
  }
  TemporaryFolder locales;
  // localedef builds both zh_CN locales inside the temporary folder. LOCPATH, set below, points
  // setlocale at them.
  for (const char* charset : {"UTF-8", "GBK"}) {
    const std::string make = std::string("localedef -i zh_CN -f ") + charset + " " +
                             (locales / (std::string("zh_CN.") + charset)) + " 2>/dev/null";
    if (std::system(make.c_str()) != 0) GTEST_SKIP() << "localedef cannot make zh_CN." << charset;
  }
  const Variable locale_path("LOCPATH", locales.path().c_str());
  for (const char* locale : {"zh_CN.UTF-8", "zh_CN.GBK"}) {
    SCOPED_TRACE(locale);
    ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr);
    // The same UTF-8 text is expected under both the UTF-8 and GBK character sets.
    EXPECT_EQ(reason_of(ENOSPC), "设备上没有空间");
  }
  // Returns to the C locale for later tests and checks that the English message comes back.
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(reason_of(ENOSPC), "No space left on device");
}

}  // namespace
}  // namespace tavrel::app::posix
