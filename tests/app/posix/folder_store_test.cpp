// SPDX-License-Identifier: MIT
// The desktops' store over the Linux folder, on the disk: what a window keeps comes back at its
// next start, two windows never take one document, an emptied document leaves nothing behind, a
// folder that cannot be written is said so, and damaged stored files are set aside, not lost.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/keep/folder_store.h"
#include "app/keep/record.h"
#include "app/posix/kept_folder.h"
#include "temporary_folder.h"

namespace tavrel::app::posix {
namespace {

using keep::FolderStore;
using keep::Kept;
using keep::Outcome;
using keep::Restored;

Kept document(const std::string& text, const std::string& decimals = "", keep::Place caret = {},
              std::size_t top_line = 0) {
  return {std::make_shared<keep::Utf8Snapshot>(text), decimals, caret, top_line};
}

// The outcomes a store reported, in order.
struct Outcomes {
  std::mutex mutex;
  std::vector<Outcome> seen;

  keep::OutcomeSink sink() {
    return [this](const Outcome& outcome) {
      const std::scoped_lock lock(mutex);
      seen.push_back(outcome);
    };
  }
  Outcome last() {
    const std::scoped_lock lock(mutex);
    return seen.empty() ? Outcome{false, "no write"} : seen.back();
  }
};

// A window's store: its folder, the store, and what the store reported.
struct Window {
  explicit Window(const std::string& path, std::size_t largest_text = keep::kLargestText)
      : folder(path), store(folder, largest_text) {
    store.set_sink(outcomes.sink());
    restored = store.open();
  }
  // Keeps the document and waits for the write; returns its outcome.
  Outcome keep_now(Kept kept) {
    store.keep(std::move(kept));
    store.flush();
    return outcomes.last();
  }

  KeptFolder folder;
  Outcomes outcomes;
  FolderStore store;
  std::optional<Restored> restored;
};

std::string input_of(const std::optional<Restored>& restored) {
  return restored ? restored->input : "(nothing restored)";
}

bool valid_utf8(const std::string& text) {
  std::string copy = text;
  return keep::repair_text(copy) && copy == text;
}

class FolderStoreOnDisk : public testing::Test {
 protected:
  TemporaryFolder m_temporary;
  // Two levels not yet made: the store makes them.
  const std::string m_folder = m_temporary / "state/tavrel";
};

TEST_F(FolderStoreOnDisk, KeptDocumentComesBackAtTheNextStart) {
  {
    Window window(m_folder);
    EXPECT_FALSE(window.restored);
    const Outcome outcome = window.keep_now(document("1+2\n价格 3*4\n", "2", {1, 3}, 1));
    EXPECT_TRUE(outcome.written) << outcome.trouble;
  }
  struct stat status {};
  ASSERT_EQ(stat(m_folder.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  EXPECT_EQ(read_file(m_folder + "/document-1.txt"), "1+2\n价格 3*4\n");
  ASSERT_EQ(stat((m_folder + "/document-1.txt").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  // No temporary file is left behind.
  EXPECT_EQ(names_in(m_folder),
            (std::set<std::string>{"document-1.txt", "document-1.keep", "document-1.lock"}));

  Window next(m_folder);
  ASSERT_TRUE(next.restored);
  EXPECT_EQ(next.restored->input, "1+2\n价格 3*4\n");
  EXPECT_EQ(next.restored->decimals, "2");
  EXPECT_EQ(next.restored->caret, (keep::Place{1, 3}));
  EXPECT_EQ(next.restored->top_line, 1u);
  EXPECT_TRUE(next.restored->set_aside.empty());
}

TEST_F(FolderStoreOnDisk, RunningWindowsTakeDifferentDocuments) {
  {
    Window first(m_folder);
    Window second(m_folder);
    EXPECT_NE(first.store.text_name(), second.store.text_name());
    EXPECT_TRUE(first.keep_now(document("first")).written);
    EXPECT_TRUE(second.keep_now(document("second")).written);
  }
  Window newest(m_folder);
  EXPECT_EQ(input_of(newest.restored), "second");
  Window older(m_folder);
  EXPECT_EQ(input_of(older.restored), "first");
  Window third(m_folder);
  EXPECT_FALSE(third.restored) << "took " << input_of(third.restored);
  EXPECT_TRUE(third.keep_now(document("third")).written);
  EXPECT_EQ(read_file(m_folder + "/document-1.txt"), "first");
  EXPECT_EQ(read_file(m_folder + "/document-2.txt"), "second");
  EXPECT_EQ(read_file(m_folder + "/document-3.txt"), "third");
}

TEST_F(FolderStoreOnDisk, DocumentIsFreeAgainOnceItsWindowHasGone) {
  {
    Window first(m_folder);
    first.keep_now(document("mine"));
    Window second(m_folder);
    EXPECT_FALSE(second.restored);
  }
  Window again(m_folder);
  EXPECT_EQ(input_of(again.restored), "mine");
}

TEST_F(FolderStoreOnDisk, EmptiedDocumentIsForgotten) {
  {
    Window window(m_folder);
    EXPECT_TRUE(window.keep_now(document("soon gone", "3")).written);
    const Outcome outcome = window.keep_now(document("", ""));
    EXPECT_TRUE(outcome.written) << outcome.trouble;
  }
  EXPECT_EQ(names_in(m_folder), std::set<std::string>{});
  Window next(m_folder);
  EXPECT_FALSE(next.restored);
}

// Windows closed (or killed) before anything was typed leave only their lock files: the next
// windows take those numbers again, rather than a new file each start.
TEST_F(FolderStoreOnDisk, NumberOfANeverWrittenDocumentIsTakenAgain) {
  for (int start = 0; start < 3; ++start) {
    Window window(m_folder);
    EXPECT_FALSE(window.restored);
    EXPECT_EQ(window.store.text_name(), "document-1.txt");
  }
  {
    Window first(m_folder);
    Window second(m_folder);
    EXPECT_EQ(second.store.text_name(), "document-2.txt");
  }
  Window again(m_folder);
  EXPECT_EQ(again.store.text_name(), "document-1.txt");
  EXPECT_TRUE(again.keep_now(document("typed at last")).written);
  Window next(m_folder);
  EXPECT_EQ(next.store.text_name(), "document-2.txt");
  EXPECT_EQ(names_in(m_folder), (std::set<std::string>{"document-1.txt", "document-1.keep",
                                                       "document-1.lock", "document-2.lock"}));
}

// A crash after the text's first write and before its record's: the text still comes back.
TEST_F(FolderStoreOnDisk, TextWithoutItsRecordComesBack) {
  KeptFolder(m_folder).make();
  write_file(m_folder + "/document-1.txt", "no record yet");
  Window window(m_folder);
  EXPECT_EQ(input_of(window.restored), "no record yet");
  ASSERT_TRUE(window.restored);
  EXPECT_TRUE(window.restored->set_aside.empty());
}

TEST_F(FolderStoreOnDisk, FileInTheFolderPlaceIsSaidSo) {
  write_file(m_temporary / "state", "a file");
  struct Case {
    const char* name;
    std::string folder;
  };
  const Case cases[] = {
      {"the folder itself", m_temporary / "state"},
      {"a folder above it", m_folder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window window(c.folder);
    EXPECT_FALSE(window.restored);
    const Outcome outcome = window.keep_now(document("typed"));
    EXPECT_FALSE(outcome.written);
    EXPECT_NE(outcome.trouble.find(reason_of(ENOTDIR)), std::string::npos) << outcome.trouble;
    EXPECT_NE(outcome.trouble.find(m_temporary / "state"), std::string::npos) << outcome.trouble;
    EXPECT_EQ(read_file(m_temporary / "state"), "a file");
  }
}

TEST_F(FolderStoreOnDisk, ReadOnlyFolderKeepsTheLastGoodCopy) {
  if (geteuid() == 0) GTEST_SKIP() << "running as root, which writes in a read-only folder";
  Window window(m_folder);
  ASSERT_TRUE(window.keep_now(document("last good", "1")).written);
  ASSERT_EQ(chmod(m_folder.c_str(), 0500), 0);

  const Outcome outcome = window.keep_now(document("cannot be written"));
  EXPECT_FALSE(outcome.written);
  EXPECT_EQ(outcome.trouble, m_folder + "/document-1.txt: " + reason_of(EACCES));
  EXPECT_EQ(read_file(m_folder + "/document-1.txt"), "last good");

  // Written once the folder can be written again.
  ASSERT_EQ(chmod(m_folder.c_str(), 0700), 0);
  EXPECT_TRUE(window.keep_now(document("written later")).written);
  EXPECT_EQ(read_file(m_folder + "/document-1.txt"), "written later");
}

std::string random_bytes(std::size_t size) {
  std::mt19937 generator(20261213);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(byte(generator));
  return bytes;
}

struct DamagedText {
  const char* name;
  std::string stored;
  std::string restored;  // empty: checked as valid UTF-8 only
};

const DamagedText kDamagedTexts[] = {
    {"garbage", std::string("\xFF\xFE\x00\x01\x80", 5), "\uFFFD\uFFFD\uFFFD\x01\uFFFD"},
    // Cut inside the last character (E4 BB B7, U+4EF7) by a torn copy.
    {"truncated", "1+2\n\xE4\xBB", "1+2\n\uFFFD\uFFFD"},
    {"random_2_mb", random_bytes(2 << 20), ""},
    // GBK's bytes for U+4E2D U+6587, not UTF-8.
    {"not_utf8", "\xD6\xD0\xCE\xC4 3", "\uFFFD\uFFFD\uFFFD\uFFFD 3"},
    {"nuls", std::string("a\0b\0", 4),
     "a\uFFFD"
     "b\uFFFD"},
};

TEST_F(FolderStoreOnDisk, DamagedTextIsRestoredAsFarAsItCanBeAndSetAside) {
  for (const DamagedText& damaged : kDamagedTexts) {
    SCOPED_TRACE(damaged.name);
    TemporaryFolder temporary;
    const std::string folder = temporary / "tavrel";
    KeptFolder(folder).make();
    write_file(folder + "/document-1.txt", damaged.stored);
    write_file(folder + "/document-1.keep", "tavrel-kept-document=1\ndecimals=4\n");

    Window window(folder);
    ASSERT_TRUE(window.restored);
    if (!damaged.restored.empty()) {
      EXPECT_EQ(window.restored->input, damaged.restored);
    }
    EXPECT_TRUE(valid_utf8(window.restored->input));
    EXPECT_EQ(window.restored->decimals, "4");
    EXPECT_EQ(window.restored->set_aside, std::vector<std::string>{"document-1.damaged-1.txt"});
    EXPECT_EQ(read_file(folder + "/document-1.damaged-1.txt"), damaged.stored);

    // The repaired text is what is kept from then on; the damaged file stays.
    EXPECT_TRUE(window.keep_now(document(window.restored->input, "4")).written);
    EXPECT_EQ(read_file(folder + "/document-1.txt"), window.restored->input);
    EXPECT_EQ(read_file(folder + "/document-1.damaged-1.txt"), damaged.stored);
  }
}

// Larger than a window restores (a smaller limit here than the store's own): the text's
// beginning comes back, never with a character cut in two, and the whole file is set aside.
TEST_F(FolderStoreOnDisk, EnormousTextIsRestoredInPartAndSetAside) {
  std::string enormous;
  while (enormous.size() < (3 << 20) / 2) enormous += "价格 12.5 * 3\n";
  KeptFolder(m_folder).make();
  write_file(m_folder + "/document-1.txt", enormous);

  Window window(m_folder, std::size_t{1} << 20);
  ASSERT_TRUE(window.restored);
  const std::string& input = window.restored->input;
  EXPECT_GT(input.size(), (std::size_t{1} << 20) - 4);
  EXPECT_LE(input.size(), std::size_t{1} << 20);
  EXPECT_TRUE(enormous.starts_with(input));
  EXPECT_TRUE(valid_utf8(input));
  EXPECT_EQ(window.restored->set_aside, std::vector<std::string>{"document-1.damaged-1.txt"});
  EXPECT_TRUE(read_file(m_folder + "/document-1.damaged-1.txt") == enormous);
}

TEST_F(FolderStoreOnDisk, DamagedRecordIsSetAside) {
  KeptFolder(m_folder).make();
  write_file(m_folder + "/document-1.txt", "fine");
  write_file(m_folder + "/document-1.keep", random_bytes(100));
  Window window(m_folder);
  EXPECT_EQ(input_of(window.restored), "fine");
  ASSERT_TRUE(window.restored);
  EXPECT_EQ(window.restored->set_aside, std::vector<std::string>{"document-1.damaged-1.keep"});
  EXPECT_EQ(read_file(m_folder + "/document-1.damaged-1.keep"), random_bytes(100));
}

}  // namespace
}  // namespace tavrel::app::posix
