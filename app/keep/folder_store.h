// SPDX-License-Identifier: MIT
// The desktops' store: a folder of kept documents, one a window. Document n is three files:
// "document-n.txt", the input box's text, a plain UTF-8 text file the user can open;
// "document-n.keep" beside it, what else is kept (a versioned text of key=value lines: the
// decimal places, the caret, the first line in view); and "document-n.lock", whose lock says which
// running window owns the document. Writes go on a thread of the store's own, the latest first.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/keep/folder.h"
#include "app/keep/store.h"

namespace tavrel::app::keep {

// The largest text a document restores; the rest of a larger file stays in the file, set aside.
inline constexpr std::size_t kLargestText = std::size_t{256} << 20;

class FolderStore : public Store {
 public:
  // Keeps documents in `folder`, which must outlive the store, restoring at most `largest_text`
  // bytes of a text.
  explicit FolderStore(Folder& folder, std::size_t largest_text = kLargestText);
  // Writes what waits, then ends the writing thread; the document's lock goes.
  ~FolderStore() override;
  FolderStore(const FolderStore&) = delete;
  FolderStore& operator=(const FolderStore&) = delete;

  // Takes the document this window owns: the most recently changed kept document that no running
  // window holds, else a new one, empty. Returns what to restore (nothing for a new document),
  // with the damaged files set aside. Call once, before keep. A folder that cannot be made or
  // read gives nothing to restore; the first write says why.
  std::optional<Restored> open();

  void keep(Kept document) override;
  void flush() override;
  void set_sink(OutcomeSink sink) override;

  // Returns the name of the document's text file ("document-n.txt"), once opened.
  std::string text_name() const;

 private:
  void take_new_document(const std::vector<Entry>& entries);
  // Reads document `stem`, setting damaged files aside; nothing when a damaged file could not be
  // set aside (the document is then left alone).
  std::optional<Restored> read_document(const std::string& stem);
  bool set_aside(const std::string& name, Restored& restored);
  void forget(const std::string& stem, Lock& lock);
  void write_loop();
  Outcome write(const Kept& document);
  Outcome failed(const std::string& name, const Failure& failure) const;
  Outcome failed_folder(const Failure& failure) const;

  Folder& m_folder;
  std::size_t m_largest_text;
  std::string m_stem;  // "document-n"
  std::unique_ptr<Lock> m_lock;
  bool m_forgotten = false;  // the last write forgot the document (written on the writer only)

  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::optional<Kept> m_waiting;
  bool m_writing = false;
  bool m_ending = false;
  OutcomeSink m_sink;
  std::thread m_writer;
};

}  // namespace tavrel::app::keep
