// SPDX-License-Identifier: MIT
// The input box's text as the window keeps it: the edit control's UTF-16 with CR LF line breaks
// on one side, the kept document's UTF-8 with LF on the other, and places in the box (a UTF-16
// offset) as the kept document's lines and columns.
#pragma once

#include <cstddef>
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
  explicit BoxTextSnapshot(std::wstring text) : m_text(std::move(text)) {}
  std::string utf8() const override { return kept_utf8(m_text); }
  bool empty() const override { return m_text.empty(); }
  const std::wstring& text() const { return m_text; }

 private:
  std::wstring m_text;
};

}  // namespace tavrel::app::win32
