// SPDX-License-Identifier: MIT
// The input box's text as the window keeps it: the edit control's UTF-16 with CR LF line breaks
// on one side, the kept document's UTF-8 with LF on the other, and places in the box (a UTF-16
// offset) as the kept document's lines and columns.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "app/keep/kept.h"

namespace tavrel::app::win32 {

// Returns the box's text as UTF-8 with LF line breaks: CR LF and a lone CR become LF, an unpaired
// surrogate U+FFFD.
std::string kept_utf8(std::wstring_view box_text);

// Returns kept UTF-8 text as the box's text: LF becomes CR LF.
std::wstring box_text(std::string_view kept);

// Returns how many LFs the text holds from offset `from` up to offset `to` (either way round).
std::size_t breaks_between(std::wstring_view text, std::size_t from, std::size_t to);

// Returns the line and the column of the UTF-16 offset in the box's text; lines end at LF.
keep::Place place_at(std::wstring_view text, std::size_t offset);

// Returns the offset of a place in the box's text, clamped to it: a line past the last is the
// last line, a column past its line's end (or inside its CR LF) is that end, and a column between
// the two halves of a surrogate pair is the pair's start.
std::size_t offset_of(std::wstring_view text, keep::Place place);

// The input box's text taken on the window's thread: a copy of the box's own UTF-16, converted
// when the store reads it, on its own thread.
class BoxTextSnapshot : public keep::TextSnapshot {
 public:
  std::string utf8() const override { return kept_utf8(m_text); }
  bool empty() const override { return m_text.empty(); }
  const std::wstring& text() const { return m_text; }
  std::wstring& text() { return m_text; }

 private:
  std::wstring m_text;
};

// Snapshots whose memory is used again: a snapshot the store has let go of comes back, on
// whichever thread let go of it, and the next snapshot is copied into its memory, which is then
// already the process's, instead of new memory the system must first hand out page by page.
class SnapshotPool {
 public:
  SnapshotPool() : m_shared(std::make_shared<Shared>()) {}

  // Returns a snapshot for the caller to fill (it may hold an old text) and hand on; it comes
  // back here when its last holder lets go of it.
  std::shared_ptr<BoxTextSnapshot> take();

 private:
  struct Shared {
    std::mutex mutex;
    std::unique_ptr<BoxTextSnapshot> spare;
  };
  std::shared_ptr<Shared> m_shared;  // lives as long as the last snapshot out
};

}  // namespace tavrel::app::win32
