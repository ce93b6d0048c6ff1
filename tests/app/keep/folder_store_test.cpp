// SPDX-License-Identifier: MIT
// The desktops' store over a folder in memory: which document a window takes, what it restores,
// what it sets aside, what it forgets, and what a failing folder leaves.
#include "app/keep/folder_store.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "app/keep/record.h"

namespace tavrel::app::keep {
namespace {

// A folder in memory whose calls can be made to fail. Locks are held per name, as another
// process's would be.
class MemoryFolder : public Folder {
 public:
  // Every failure message starts from these paths: a failing make reads "/state/tavrel: Not a
  // directory", and a failing replace reads "/state/tavrel/document-1.txt: No space left on
  // device".
  std::string path() const override { return "/state/tavrel"; }
  std::string path_of(const std::string& name) const override { return path() + "/" + name; }
  // An empty Failure stands for success. Clearing fail_make lets the next keep make the folder and
  // write.
  Failure make() override { return fail_make; }
  std::vector<Entry> list() override {
    const std::scoped_lock lock(m_mutex);
    std::vector<Entry> entries;
    // Each file is listed with the clock tick of its last write, so a file put later counts as
    // newer. The third field is always 0 here.
    for (const auto& [name, file] : files) entries.push_back({name, file.modified, 0});
    return entries;
  }
  // Names marked unreadable fail with a reason and no bytes, and a missing name gives default
  // Contents. Otherwise at most limit bytes come back, with a flag set when more remain. For
  // example, the 16-byte "0123456789苹果" read with limit 12 yields the digits plus the first two
  // bytes of 苹, and the flag is true.
  Contents read(const std::string& name, std::size_t limit) override {
    const std::scoped_lock lock(m_mutex);
    if (unreadable.contains(name)) return {"Permission denied", {}, false};
    const auto at = files.find(name);
    if (at == files.end()) return {};
    const std::string& bytes = at->second.bytes;
    return {{}, bytes.substr(0, limit), bytes.size() > limit};
  }
  Failure replace(const std::string& name, std::string_view bytes) override {
    const std::scoped_lock lock(m_mutex);
    // The file is left as it was, which is how a failing write shows the last good copy surviving.
    if (!fail_replace.empty()) return fail_replace;
    files[name] = {std::string(bytes), ++m_clock};
    return {};
  }
  Failure rename(const std::string& from, const std::string& to) override {
    const std::scoped_lock lock(m_mutex);
    // Refusing an existing target means a set-aside name is never overwritten, so a second damage
    // must take the next number. The moved file loses its unreadable mark rather than carrying it.
    if (fail_rename || files.contains(to) || !files.contains(from)) return "refused";
    files[to] = files[from];
    files.erase(from);
    unreadable.erase(from);
    return {};
  }
  Failure remove(const std::string& name) override {
    const std::scoped_lock lock(m_mutex);
    // Succeeds for missing names too.
    files.erase(name);
    return {};
  }
  std::unique_ptr<Lock> lock(const std::string& name) override {
    const std::scoped_lock lock(m_mutex);
    // A name already locked by any store in this folder gives no lock, as another process's lock
    // would.
    if (!held.insert(name).second) return nullptr;
    // try_emplace keeps any existing file's bytes, so a lock on a stored name never empties it.
    files.try_emplace(name, File{"", 0});  // a lock's file; its time says nothing
    return std::make_unique<NameLock>(*this, name);
  }

  // Stores a document as an earlier run left it.
  void put(const std::string& name, std::string bytes) {
    // Advancing the clock makes each put newer than every earlier write.
    files[name] = {std::move(bytes), ++m_clock};
  }
  bool has(const std::string& name) const { return files.contains(name); }
  // Uses at, so asking for a file that is gone throws instead of creating an empty one.
  const std::string& bytes(const std::string& name) const { return files.at(name).bytes; }

  struct File {
    std::string bytes;
    std::int64_t modified = 0;
  };
  // Public so tests can plant files, mark names unreadable and set failures between calls.
  std::map<std::string, File> files;
  std::set<std::string> held;
  std::set<std::string> unreadable;
  Failure fail_make;
  Failure fail_replace;
  bool fail_rename = false;

 private:
  // Releasing the name on destruction frees the document for the next store. When
  // remove_when_released was called, the lock's file goes too, as an emptied document's lock does.
  class NameLock : public Lock {
   public:
    NameLock(MemoryFolder& folder, std::string name) : m_folder(folder), m_name(std::move(name)) {}
    ~NameLock() override {
      const std::scoped_lock lock(m_folder.m_mutex);
      m_folder.held.erase(m_name);
      if (m_remove) m_folder.files.erase(m_name);
    }
    void remove_when_released() override { m_remove = true; }

   private:
    MemoryFolder& m_folder;
    std::string m_name;
    bool m_remove = false;
  };

  // Taken by every override and by a lock's release. put, has and bytes do not take it.
  std::mutex m_mutex;
  // Only ever increases, so no two writes share a time.
  std::int64_t m_clock = 0;
};

Kept kept(std::string input, std::string decimals = {}, Place caret = {}, std::size_t top = 0) {
  // The caret and top line default to zero values, so a test that passes text alone keeps no
  // position.
  return {std::make_shared<Utf8Snapshot>(std::move(input)), std::move(decimals), caret, top};
}

// Keeps a document and waits for its write; returns the write's outcome.
Outcome keep_and_wait(FolderStore& store, Kept document) {
  Outcome last;
  // The sink captures last by reference, so it is detached again before returning and never writes
  // to a finished frame.
  store.set_sink([&last](const Outcome& outcome) { last = outcome; });
  store.keep(std::move(document));
  store.flush();
  store.set_sink(nullptr);
  return last;
}

TEST(FolderStore, AFirstWindowStartsEmptyAndKeepsItsDocumentForTheNext) {
  MemoryFolder folder;
  {
    FolderStore store(folder);
    // An empty folder restores nothing and the window takes number 1.
    EXPECT_FALSE(store.open());
    EXPECT_EQ(store.text_name(), "document-1.txt");
    EXPECT_TRUE(keep_and_wait(store, kept("1+1\n苹果3个", "2", {1, 3}, 1)).written);
  }
  EXPECT_EQ(folder.bytes("document-1.txt"), "1+1\n苹果3个");
  // Destroying the store released its lock, so the next store may take the document.
  EXPECT_FALSE(folder.held.contains("document-1.lock"));
  FolderStore next(folder);
  const std::optional<Restored> restored = next.open();
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->input, "1+1\n苹果3个");
  EXPECT_EQ(restored->decimals, "2");
  EXPECT_EQ(restored->caret, (Place{1, 3}));
  EXPECT_EQ(restored->top_line, 1u);
  EXPECT_TRUE(restored->set_aside.empty());
}

TEST(FolderStore, EachWindowTakesTheNewestDocumentNoOtherHolds) {
  MemoryFolder folder;
  folder.put("document-1.txt", "older");
  folder.put("document-4.txt", "newer");
  folder.put("document-4.keep", encode_record({"3", {}, 0}));
  FolderStore first(folder);
  FolderStore second(folder);
  FolderStore third(folder);
  // The first store takes document-4, put later and so newer. The second gets the one left.
  EXPECT_EQ(first.open()->input, "newer");
  EXPECT_EQ(second.open()->input, "older");
  EXPECT_FALSE(third.open());  // nothing left: a new document under an unused name
  // Number 1 is held and 4 is used, so 2 is the lowest free.
  EXPECT_EQ(third.text_name(), "document-2.txt");
  // Two windows never write one document.
  EXPECT_TRUE(keep_and_wait(third, kept("third")).written);
  EXPECT_EQ(folder.bytes("document-1.txt"), "older");
  EXPECT_EQ(folder.bytes("document-4.txt"), "newer");
  EXPECT_EQ(folder.bytes("document-2.txt"), "third");
}

TEST(FolderStore, ANewDocumentTakesANameNoDocumentUsesNorARunningWindowHolds) {
  MemoryFolder folder;
  folder.put("document-1.lock", "");  // a window's that ended before it wrote
  folder.put("document-2.damaged-1.txt", "set aside");
  folder.put("document-3.keep", encode_record({"", {}, 0}));  // empty: forgotten
  FolderStore running(folder);
  EXPECT_FALSE(running.open());
  // The lock file of an ended window is not held, so its number is taken again.
  EXPECT_EQ(running.text_name(), "document-1.txt");
  FolderStore next(folder);
  EXPECT_FALSE(next.open());
  // 1 is held by running, 2 is used by a set-aside file, and 3 holds only an empty record, so it
  // counts as free.
  EXPECT_EQ(next.text_name(), "document-3.txt");
}

TEST(FolderStore, AnEmptiedDocumentIsForgottenAndItsLockFileGoes) {
  MemoryFolder folder;
  folder.put("document-1.txt", "1+1");
  folder.put("document-1.keep", encode_record({"2", {}, 0}));
  {
    FolderStore store(folder);
    ASSERT_TRUE(store.open());
    EXPECT_TRUE(keep_and_wait(store, kept("")).written);
    // Keeping empty input removes both the text and its record at once. The lock file goes only
    // when the store ends.
    EXPECT_FALSE(folder.has("document-1.txt"));
    EXPECT_FALSE(folder.has("document-1.keep"));
  }
  EXPECT_FALSE(folder.has("document-1.lock"));
  FolderStore next(folder);
  EXPECT_FALSE(next.open());  // the emptied box starts empty
}

TEST(FolderStore, AnEmptyDocumentLeftByAnEarlierRunIsForgottenNotRestored) {
  MemoryFolder folder;
  folder.put("document-1.txt", "kept");
  folder.put("document-2.txt", "");  // the newer, and empty
  FolderStore store(folder);
  EXPECT_EQ(store.open()->input, "kept");
  // Removed when found at open, not merely skipped.
  EXPECT_FALSE(folder.has("document-2.txt"));
}

TEST(FolderStore, DecimalsAloneAreADocument) {
  MemoryFolder folder;
  {
    FolderStore store(folder);
    store.open();
    // Empty input with decimals "4" still counts as something to keep.
    keep_and_wait(store, kept("", "4"));
  }
  FolderStore next(folder);
  const std::optional<Restored> restored = next.open();
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->input, "");
  EXPECT_EQ(restored->decimals, "4");
}

TEST(FolderStore, DamagedFilesAreSetAsideAndWhatCanBeReadIsRestored) {
  MemoryFolder folder;
  // The length argument keeps the NUL and what follows. Without it the string would stop at
  // "1+1\n\xFF".
  folder.put("document-1.txt", std::string("1+1\n\xFF\0tail", 10));
  folder.put("document-1.keep", "garbage");
  FolderStore store(folder);
  const std::optional<Restored> restored = store.open();
  ASSERT_TRUE(restored);
  // Each of the two bad bytes, FF and the NUL, becomes one U+FFFD (EF BF BD). The unparsable
  // record leaves decimals empty.
  EXPECT_EQ(restored->input, "1+1\n\xEF\xBF\xBD\xEF\xBF\xBDtail");
  EXPECT_EQ(restored->decimals, "");
  EXPECT_EQ(restored->set_aside,
            (std::vector<std::string>{"document-1.damaged-1.txt", "document-1.damaged-1.keep"}));
  // Set aside whole, never deleted.
  EXPECT_EQ(folder.bytes("document-1.damaged-1.txt"), std::string("1+1\n\xFF\0tail", 10));
  EXPECT_EQ(folder.bytes("document-1.damaged-1.keep"), "garbage");
  // The window's next write goes to the document's own name again.
  keep_and_wait(store, kept("mended"));
  EXPECT_EQ(folder.bytes("document-1.txt"), "mended");
}

TEST(FolderStore, ASecondDamageTakesTheNextNameAside) {
  MemoryFolder folder;
  folder.put("document-1.txt", "\xFF");
  folder.put("document-1.damaged-1.txt", "set aside before");
  FolderStore store(folder);
  // damaged-1 already exists, so the text goes aside as damaged-2 and the earlier one stays whole.
  EXPECT_EQ(store.open()->set_aside, std::vector<std::string>{"document-1.damaged-2.txt"});
  EXPECT_EQ(folder.bytes("document-1.damaged-1.txt"), "set aside before");
}

TEST(FolderStore, AnUnreadableTextThatCannotBeSetAsideIsLeftAloneAndNotOverwritten) {
  MemoryFolder folder;
  folder.put("document-1.txt", "precious");
  folder.unreadable.insert("document-1.txt");
  folder.fail_rename = true;
  FolderStore store(folder);
  EXPECT_FALSE(store.open());
  // Since the text can be neither read nor moved aside, its number is avoided and the window
  // writes document-2 instead.
  EXPECT_EQ(store.text_name(), "document-2.txt");
  keep_and_wait(store, kept("new"));
  EXPECT_EQ(folder.bytes("document-1.txt"), "precious");
}

TEST(FolderStore, AnEnormousTextRestoresItsBeginningAndIsSetAsideWhole) {
  MemoryFolder folder;
  // A character that straddles the limit is not cut in two.
  const std::string huge = "0123456789苹果";
  folder.put("document-1.txt", huge);
  // 12 is the largest text this store restores.
  FolderStore store(folder, 12);
  const std::optional<Restored> restored = store.open();
  ASSERT_TRUE(restored);
  // The 12 bytes read end inside 苹, whose first two bytes are dropped rather than repaired.
  EXPECT_EQ(restored->input, "0123456789");
  EXPECT_EQ(restored->set_aside, std::vector<std::string>{"document-1.damaged-1.txt"});
  EXPECT_EQ(folder.bytes("document-1.damaged-1.txt").size(), huge.size());
}

TEST(FolderStore, AFailingWriteSaysWhyAndLeavesTheLastGoodCopy) {
  MemoryFolder folder;
  FolderStore store(folder);
  store.open();
  keep_and_wait(store, kept("good"));
  folder.fail_replace = "No space left on device";
  const Outcome outcome = keep_and_wait(store, kept("newer"));
  EXPECT_FALSE(outcome.written);
  // The message is path_of the document, then ": ", then the folder's reason.
  EXPECT_EQ(outcome.trouble, "/state/tavrel/document-1.txt: No space left on device");
  EXPECT_EQ(folder.bytes("document-1.txt"), "good");
  folder.fail_replace.clear();
  EXPECT_TRUE(keep_and_wait(store, kept("newer")).written);
  EXPECT_EQ(folder.bytes("document-1.txt"), "newer");
}

TEST(FolderStore, AFolderThatCannotBeMadeIsTakenOnceItCanBe) {
  MemoryFolder folder;
  folder.fail_make = "Not a directory";
  FolderStore store(folder);
  EXPECT_FALSE(store.open());
  // Keeping retries making the folder, and the reason names the folder, not the document.
  const Outcome outcome = keep_and_wait(store, kept("typed"));
  EXPECT_FALSE(outcome.written);
  EXPECT_EQ(outcome.trouble, "/state/tavrel: Not a directory");
  folder.fail_make.clear();
  EXPECT_TRUE(keep_and_wait(store, kept("typed")).written);
  EXPECT_EQ(folder.bytes("document-1.txt"), "typed");
}

TEST(FolderStore, TheLatestDocumentTakenIsTheOneWritten) {
  MemoryFolder folder;
  FolderStore store(folder);
  store.open();
  // 1001 documents are kept before one flush. Only the final bytes are checked, not how many
  // writes happened.
  for (int i = 0; i <= 1000; ++i) store.keep(kept(std::to_string(i)));
  store.flush();
  EXPECT_EQ(folder.bytes("document-1.txt"), "1000");
}

TEST(FolderStore, WritesWhatWaitsBeforeItGoes) {
  MemoryFolder folder;
  {
    FolderStore store(folder);
    store.open();
    // No flush: destroying the store must still write the pending document.
    store.keep(kept("last words"));
  }
  EXPECT_EQ(folder.bytes("document-1.txt"), "last words");
}

}  // namespace
}  // namespace tavrel::app::keep
