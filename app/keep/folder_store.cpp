// SPDX-License-Identifier: MIT
#include "app/keep/folder_store.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <utility>
#include <vector>

#include "app/keep/record.h"

namespace tavrel::app::keep {
namespace {

// Every kept file is named by this prefix, a decimal document number and one of these suffixes;
// the lock's file shares the stem but is never counted as a document.
constexpr std::string_view kPrefix = "document-";
constexpr std::string_view kTextSuffix = ".txt";
constexpr std::string_view kRecordSuffix = ".keep";
constexpr std::string_view kLockSuffix = ".lock";
// The largest record read; a record is a few short lines.
constexpr std::size_t kLargestRecord = 64 << 10;
// How many names "document-n.damaged-k.txt" are tried when setting a file aside.
constexpr int kAsideNames = 1000;

// For example, 7 gives "document-7"; document_number reverses this for any n of 1 or more.
std::string stem_of(std::size_t n) {
  return std::string(kPrefix) + std::to_string(n);
}

// Returns n for "document-n.txt" and "document-n.keep", else 0.
std::size_t document_number(std::string_view name) {
  if (!name.starts_with(kPrefix)) return 0;
  name.remove_prefix(kPrefix.size());
  std::size_t n = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), n);
  // The error test comes first, so front() is never read on an empty rest; rejecting zero and a
  // leading zero gives each number one spelling, so "document-07.txt" is ignored.
  if (error != std::errc() || n == 0 || name.front() == '0') return 0;
  const std::string_view rest(end, name.data() + name.size() - end);
  // The rest must be exactly a suffix: "document-3.damaged-1.txt" leaves ".damaged-1.txt" and
  // gives 0, so files set aside are never reopened as documents.
  return rest == kTextSuffix || rest == kRecordSuffix ? n : 0;
}

// The kept documents in the folder, the most recently changed first.
std::vector<std::size_t> documents_by_recency(const std::vector<Entry>& entries) {
  // Keyed by number, so a document's text and record merge into one entry with the later of their
  // two times.
  std::map<std::size_t, std::int64_t> changed;
  for (const Entry& entry : entries) {
    if (const std::size_t n = document_number(entry.name)) {
      const auto [at, added] = changed.emplace(n, entry.modified);
      if (!added) at->second = std::max(at->second, entry.modified);
    }
  }
  std::vector<std::pair<std::size_t, std::int64_t>> order(changed.begin(), changed.end());
  // The map yields ascending numbers and the sort is stable, so on equal times the lower number
  // comes first.
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  std::vector<std::size_t> numbers;
  for (const auto& [n, when] : order) numbers.push_back(n);
  return numbers;
}

// Returns whether a file other than a lock's goes by the name stem; a lock's file alone is a
// running window's new document, which its lock tells, or one left by a window that ended.
bool name_in_use(const std::vector<Entry>& entries, const std::string& stem) {
  // The '.' test keeps stem "document-1" from matching "document-10.txt"; set-aside files such as
  // "document-1.damaged-1.txt" do match, so a new document never takes a number whose damaged
  // files remain.
  return std::any_of(entries.begin(), entries.end(), [&](const Entry& entry) {
    return entry.name.starts_with(stem) && entry.name.size() > stem.size() &&
           entry.name[stem.size()] == '.' && entry.name != stem + std::string(kLockSuffix);
  });
}

// Drops the UTF-8 sequence that the end of a text read only in part cuts in two, if any.
void drop_cut_character(std::string& text) {
  // Steps back over at most four trailing continuation bytes to the byte before them; e.g. a text
  // ending E4 B8 stops at E4, whose sequence needs 3 bytes but has 2, so both are cut.
  std::size_t lead = text.size();
  while (lead > 0 && text.size() - lead < 4 &&
         (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80) {
    --lead;
  }
  if (lead == 0) return;
  const auto byte = static_cast<unsigned char>(text[lead - 1]);
  const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
  if (text.size() - (lead - 1) < length) text.resize(lead - 1);
}

}  // namespace

FolderStore::FolderStore(Folder& folder, std::size_t largest_text)
    : m_folder(folder), m_largest_text(largest_text) {
  // Started in the body, after every member is made, since write_loop reads them at once.
  m_writer = std::thread([this] { write_loop(); });
}

FolderStore::~FolderStore() {
  {
    const std::scoped_lock lock(m_mutex);
    // Set under the mutex so the writer's wait sees it; the writer stops only when nothing waits,
    // so a document kept just before destruction is still written.
    m_ending = true;
  }
  m_changed.notify_all();
  m_writer.join();
}

std::string FolderStore::text_name() const {
  return m_stem + std::string(kTextSuffix);
}

std::optional<Restored> FolderStore::open() {
  // On failure no lock is taken and m_lock stays null; write() tries the folder again.
  if (!m_folder.make().empty()) return std::nullopt;
  const std::vector<Entry> entries = m_folder.list();
  for (const std::size_t n : documents_by_recency(entries)) {
    const std::string stem = stem_of(n);
    // The lock is taken before the document is read, so two windows starting together cannot
    // restore the same document.
    std::unique_ptr<Lock> lock = m_folder.lock(stem + std::string(kLockSuffix));
    if (!lock) continue;  // a running window's, or not to be had
    std::optional<Restored> restored = read_document(stem);
    if (!restored) continue;  // could not be read nor set aside: left as it is
    // A document with nothing to restore is removed and its lock's file marked to go; the lock is
    // released when this iteration ends.
    if (restored->input.empty() && restored->decimals.empty() && restored->set_aside.empty()) {
      forget(stem, *lock);
      continue;
    }
    m_stem = stem;
    m_lock = std::move(lock);
    return restored;
  }
  // This can fail and leave m_lock null; write() then tries again.
  take_new_document(entries);
  return std::nullopt;
}

void FolderStore::take_new_document(const std::vector<Entry>& entries) {
  // The entries can occupy at most entries.size() numbers, so at least one of these names is free,
  // though its lock can still fail.
  for (std::size_t n = 1; n <= entries.size() + 1; ++n) {
    const std::string stem = stem_of(n);
    if (name_in_use(entries, stem)) continue;
    if (std::unique_ptr<Lock> lock = m_folder.lock(stem + std::string(kLockSuffix))) {
      m_stem = stem;
      m_lock = std::move(lock);
      return;
    }
  }
}

std::optional<Restored> FolderStore::read_document(const std::string& stem) {
  Restored restored;
  const std::string text_file = stem + std::string(kTextSuffix);
  Contents text = m_folder.read(text_file, m_largest_text);
  // Without this the cut tail would turn into U+FFFD at the end of the restored text.
  if (text.truncated) drop_cut_character(text.bytes);
  const bool sound = repair_text(text.bytes);
  // On read failure the bytes are empty, so the restored input is empty; the original file is
  // renamed, never deleted, and the next write makes a new file under the old name.
  if (!text.failure.empty() || text.truncated || !sound) {
    if (!set_aside(text_file, restored)) return std::nullopt;
  }
  restored.input = std::move(text.bytes);

  const std::string record_file = stem + std::string(kRecordSuffix);
  Contents record_text = m_folder.read(record_file, kLargestRecord);
  Record record;
  // A record that is not there, or is empty, is no damage: the default caret and top line are
  // used.
  const bool missing = record_text.failure.empty() && record_text.bytes.empty();
  if (!missing && (!record_text.failure.empty() || record_text.truncated ||
                   !decode_record(record_text.bytes, record))) {
    // A damaged record leaves `record` at its defaults, since decode_record changes it only on
    // success.
    if (!set_aside(record_file, restored)) return std::nullopt;
  }
  restored.decimals = std::move(record.decimals);
  restored.caret = record.caret;
  restored.top_line = record.top_line;
  return restored;
}

bool FolderStore::set_aside(const std::string& name, Restored& restored) {
  // "document-2.keep" becomes "document-2.damaged-1.keep", then "-2" and so on; rename fails
  // rather than replace, so earlier set-aside copies are never overwritten.
  const std::size_t dot = name.rfind('.');
  for (int k = 1; k <= kAsideNames; ++k) {
    const std::string aside =
        name.substr(0, dot) + ".damaged-" + std::to_string(k) + name.substr(dot);
    if (m_folder.rename(name, aside).empty()) {
      restored.set_aside.push_back(aside);
      return true;
    }
  }
  return false;
}

void FolderStore::forget(const std::string& stem, Lock& lock) {
  // Removal failures are ignored here; the document is skipped either way.
  m_folder.remove(stem + std::string(kTextSuffix));
  m_folder.remove(stem + std::string(kRecordSuffix));
  lock.remove_when_released();
}

void FolderStore::keep(Kept document) {
  {
    const std::scoped_lock lock(m_mutex);
    // Only the latest document waits: one not yet taken by the writer is replaced, so rapid keeps
    // collapse into one write.
    m_waiting = std::move(document);
  }
  m_changed.notify_all();
}

void FolderStore::flush() {
  std::unique_lock lock(m_mutex);
  // Returns only when nothing waits and no write runs; write_loop notifies after each write.
  m_changed.wait(lock, [this] { return !m_waiting && !m_writing; });
}

void FolderStore::set_sink(OutcomeSink sink) {
  const std::scoped_lock lock(m_mutex);
  m_sink = std::move(sink);
}

void FolderStore::write_loop() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_changed.wait(lock, [this] { return m_waiting || m_ending; });
    // Ending with a document still waiting writes it first.
    if (!m_waiting) break;
    const Kept document = std::move(*m_waiting);
    m_waiting.reset();
    // Set before unlocking, so flush cannot return in the gap between taking the document and
    // writing it.
    m_writing = true;
    lock.unlock();
    // Runs unlocked, so keep() never blocks on file I/O.
    const Outcome outcome = write(document);
    lock.lock();
    m_writing = false;
    // The sink is called with the mutex held, so that set_sink(nullptr) silences it for good.
    if (m_sink) m_sink(outcome);
    m_changed.notify_all();
  }
  // Only a last write that forgot the document has its lock's file removed on release.
  if (m_lock && m_forgotten) m_lock->remove_when_released();
  m_lock.reset();
}

Outcome FolderStore::write(const Kept& document) {
  if (!m_lock) {
    // The folder could not be had at the start: take a new document once it can.
    if (Failure failure = m_folder.make(); !failure.empty()) return failed_folder(failure);
    take_new_document(m_folder.list());
    if (!m_lock) return failed_folder("无法锁定其中的文件");
  }
  const std::string text_file = text_name();
  if (document.empty()) {
    // Read at the loop's end; a later non-empty write clears it.
    m_forgotten = true;
    for (const std::string& name : {text_file, m_stem + std::string(kRecordSuffix)}) {
      if (Failure failure = m_folder.remove(name); !failure.empty()) return failed(name, failure);
    }
    return {};
  }
  m_forgotten = false;
  // The folder is made again before each write, so a folder removed since open is recreated.
  if (Failure failure = m_folder.make(); !failure.empty()) return failed_folder(failure);
  // Text before record: each replace is whole or nothing, but a crash between the two can leave
  // the new text beside the old record.
  if (Failure failure = m_folder.replace(text_file, document.input->utf8()); !failure.empty()) {
    return failed(text_file, failure);
  }
  const std::string record_file = m_stem + std::string(kRecordSuffix);
  const Record record{document.decimals, document.caret, document.top_line};
  if (Failure failure = m_folder.replace(record_file, encode_record(record)); !failure.empty()) {
    return failed(record_file, failure);
  }
  return {};
}

Outcome FolderStore::failed(const std::string& name, const Failure& failure) const {
  return {false, m_folder.path_of(name) + ": " + failure};
}

Outcome FolderStore::failed_folder(const Failure& failure) const {
  return {false, m_folder.path() + ": " + failure};
}

}  // namespace tavrel::app::keep
