// SPDX-License-Identifier: MIT
// A process replacing a file over and over is killed (SIGKILL) at random instants, many times: the
// file is each time exactly one of the versions written, whole, never empty nor a mix, and the
// temporary files the killed writers left go at the next replace. Then whole windows' stores,
// killed while keeping: the next store takes the killed one's document and restores it whole.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <iostream>
#include <optional>
#include <random>
#include <string>

#include "app/keep/folder_store.h"
#include "app/posix/kept_folder.h"
#include "temporary_folder.h"

namespace tavrel::app::posix {
namespace {

constexpr int kRuns = 200;
// Runs stop here, however many were made, so that a slow machine still ends the test.
constexpr std::chrono::seconds kLongest{240};
// A run's versions are numbered from run * kPerRun.
constexpr long kPerRun = 1'000'000;

// Returns version i of the file: its number first and last, between them 30 to 210 kB of one
// letter, so that versions differ in size as well as in every byte.
std::string version(long i) {
  const std::string number = std::to_string(i);
  return "version " + number + "\n" +
         std::string(static_cast<std::size_t>(i % 7 + 1) * 30000, static_cast<char>('a' + i % 26)) +
         "\nend " + number + "\n";
}

// Returns the number of the version the bytes claim to be.
std::optional<long> claimed_version(const std::string& bytes) {
  const std::string_view head = "version ";
  if (!bytes.starts_with(head)) return std::nullopt;
  long i = 0;
  const char* begin = bytes.data() + head.size();
  const auto [end, error] = std::from_chars(begin, bytes.data() + bytes.size(), i);
  if (error != std::errc()) return std::nullopt;
  return i;
}

// In the child: replaces the file for ever, once it has said it has begun.
[[noreturn]] void replace_for_ever(const std::string& folder, long first, int ready) {
  KeptFolder kept(folder);
  const bool told = write(ready, "r", 1) == 1;
  if (!told) _exit(1);
  for (long i = first;; ++i) kept.replace("doc.txt", version(i));
}

// Waits until the child has begun; false after a generous timeout.
bool began(int ready) {
  pollfd wait_for{ready, POLLIN, 0};
  char byte = 0;
  return poll(&wait_for, 1, 30'000) == 1 && read(ready, &byte, 1) == 1;
}

std::size_t temporary_files(const std::string& folder) {
  std::size_t count = 0;
  for (const std::string& name : names_in(folder)) count += name.ends_with(".tmp") ? 1 : 0;
  return count;
}

TEST(ReplaceCrash, KilledWriterLeavesOneWholeVersion) {
  TemporaryFolder temporary;
  KeptFolder folder(temporary.path());
  ASSERT_EQ(folder.replace("doc.txt", version(0)), "");
  const unsigned seed = std::random_device()();
  std::cout << "seed " << seed << "\n";
  std::mt19937 generator(seed);
  std::uniform_int_distribution<int> kill_after_us(0, 20'000);

  const auto deadline = std::chrono::steady_clock::now() + kLongest;
  int runs = 0;
  int runs_ending_on_a_child_version = 0;
  for (; runs < kRuns && std::chrono::steady_clock::now() < deadline; ++runs) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      replace_for_ever(temporary.path(), (runs + 1) * kPerRun, ready[1]);
    }
    close(ready[1]);
    const bool child_began = began(ready[0]);
    close(ready[0]);
    if (child_began) usleep(static_cast<useconds_t>(kill_after_us(generator)));
    kill(child, SIGKILL);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    ASSERT_TRUE(child_began) << "run " << runs << ": the writer never began";

    const std::string bytes = read_file(temporary / "doc.txt");
    const std::optional<long> claimed = claimed_version(bytes);
    ASSERT_TRUE(claimed) << "run " << runs << ": " << bytes.size() << " bytes, beginning "
                         << bytes.substr(0, 16);
    ASSERT_TRUE(bytes == version(*claimed))
        << "run " << runs << ": version " << *claimed << " is not whole: " << bytes.size()
        << " bytes of " << version(*claimed).size();
    if (*claimed >= kPerRun) ++runs_ending_on_a_child_version;
  }
  std::cout << runs << " runs, " << runs_ending_on_a_child_version
            << " ending on a version the killed writer wrote, " << temporary_files(temporary.path())
            << " temporary files left by the killed\n";
  // Else the writers were killed before they wrote anything, and the runs showed nothing.
  EXPECT_GT(runs_ending_on_a_child_version, 0);

  EXPECT_EQ(folder.replace("doc.txt", version(1)), "");
  EXPECT_EQ(names_in(temporary.path()), std::set<std::string>{"doc.txt"});
}

// In the child: a window's store keeping version after version, once it has said it has begun.
[[noreturn]] void keep_for_ever(const std::string& folder, long first, int ready) {
  KeptFolder kept(folder);
  keep::FolderStore store(kept);
  store.open();
  for (long i = first;; ++i) {
    store.keep({std::make_shared<keep::Utf8Snapshot>(version(i)), "2", {1, 0}, 0});
    if (i == first) {
      store.flush();
      if (write(ready, "r", 1) != 1) _exit(1);
    }
  }
}

TEST(StoreCrash, KilledWindowsDocumentIsTakenWholeByTheNext) {
  constexpr int kWindows = 30;
  TemporaryFolder temporary;
  const std::string folder = temporary / "tavrel";
  const unsigned seed = std::random_device()();
  std::cout << "seed " << seed << "\n";
  std::mt19937 generator(seed);
  std::uniform_int_distribution<int> kill_after_us(0, 20'000);

  for (int window = 0; window < kWindows; ++window) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      keep_for_ever(folder, (window + 1) * kPerRun, ready[1]);
    }
    close(ready[1]);
    const bool child_began = began(ready[0]);
    close(ready[0]);
    if (child_began) usleep(static_cast<useconds_t>(kill_after_us(generator)));
    kill(child, SIGKILL);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    ASSERT_TRUE(child_began) << "window " << window << ": the store never kept";

    KeptFolder kept(folder);
    keep::FolderStore next(kept);
    const std::optional<keep::Restored> restored = next.open();
    ASSERT_TRUE(restored) << "window " << window << ": nothing restored";
    EXPECT_EQ(next.text_name(), "document-1.txt");
    EXPECT_TRUE(restored->set_aside.empty());
    const std::optional<long> claimed = claimed_version(restored->input);
    ASSERT_TRUE(claimed) << "window " << window << ": " << restored->input.size() << " bytes";
    ASSERT_GE(*claimed, (window + 1) * kPerRun) << "window " << window << ": an older document";
    ASSERT_TRUE(restored->input == version(*claimed))
        << "window " << window << ": version " << *claimed << " is not whole";
    EXPECT_EQ(restored->decimals, "2");
  }
}

}  // namespace
}  // namespace tavrel::app::posix
