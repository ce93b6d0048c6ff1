// SPDX-License-Identifier: MIT
#include "app/win32/kept_text.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "app/win32/utf8.h"

namespace tavrel::app::win32 {

std::string kept_utf8(std::wstring_view box_text) {
  std::wstring lf;
  lf.reserve(box_text.size());
  // A CR followed by LF is dropped and the LF kept, and a lone CR becomes LF: "a\r\nb\rc" gives
  // "a\nb\nc".
  for (std::size_t i = 0; i < box_text.size(); ++i) {
    const wchar_t unit = box_text[i];
    if (unit != L'\r') {
      lf.push_back(unit);
    } else if (i + 1 == box_text.size() || box_text[i + 1] != L'\n') {
      lf.push_back(L'\n');
    }
  }
  return to_utf8(lf);
}

std::wstring box_text(std::string_view kept) {
  const std::wstring lf = from_utf8(kept);
  std::wstring text;
  // Reserved exactly: one more unit for each LF.
  text.reserve(lf.size() + static_cast<std::size_t>(std::count(lf.begin(), lf.end(), L'\n')));
  for (const wchar_t unit : lf) {
    if (unit == L'\n') text.push_back(L'\r');
    text.push_back(unit);
  }
  return text;
}

std::size_t breaks_between(std::wstring_view text, std::size_t from, std::size_t to) {
  from = std::min(from, text.size());
  to = std::min(to, text.size());
  // The offsets are clamped to the text first, then ordered.
  if (from > to) std::swap(from, to);
  // Counted in pieces, each into a narrow counter the compiler keeps in vector registers.
  constexpr std::size_t kPiece = 32768;
  std::size_t breaks = 0;
  const wchar_t* units = text.data();
  for (std::size_t at = from; at < to; at += kPiece) {
    const std::size_t end = std::min(to, at + kPiece);
    // A piece holds at most 32768 units, so its LF count fits the 16-bit counter.
    std::uint16_t piece = 0;
    for (std::size_t i = at; i < end; ++i) piece += units[i] == L'\n' ? 1 : 0;
    breaks += piece;
  }
  return breaks;
}

keep::Place place_at(std::wstring_view text, std::size_t offset) {
  const std::wstring_view before = text.substr(0, std::min(offset, text.size()));
  const std::size_t last_break = before.rfind(L'\n');
  const std::size_t line_start = last_break == std::wstring_view::npos ? 0 : last_break + 1;
  return {breaks_between(text, 0, before.size()), before.size() - line_start};
}

std::size_t offset_of(std::wstring_view text, keep::Place place) {
  std::size_t line_start = 0;
  // A line past the last stops at the last line reached.
  for (std::size_t line = 0; line < place.line; ++line) {
    const std::size_t next = text.find(L'\n', line_start);
    if (next == std::wstring_view::npos) break;
    line_start = next + 1;
  }
  std::size_t line_end = text.find(L'\n', line_start);
  if (line_end == std::wstring_view::npos) line_end = text.size();
  if (line_end > line_start && text[line_end - 1] == L'\r' && line_end < text.size()) --line_end;
  std::size_t offset = line_start + std::min(place.column, line_end - line_start);
  // An offset on a low surrogate that follows a high one moves back one unit to the pair's start.
  if (offset > line_start && offset < text.size() && text[offset] >= 0xDC00 &&
      text[offset] <= 0xDFFF && text[offset - 1] >= 0xD800 && text[offset - 1] <= 0xDBFF) {
    --offset;
  }
  return offset;
}

std::shared_ptr<BoxTextSnapshot> SnapshotPool::take() {
  std::unique_ptr<BoxTextSnapshot> snapshot;
  {
    const std::scoped_lock lock(m_shared->mutex);
    snapshot = std::move(m_shared->spare);
  }
  // A spare taken under the lock is reused, or else a new one is made. The deleter captures the
  // shared state, so a snapshot returned after the pool is gone still has somewhere to go.
  if (snapshot == nullptr) snapshot = std::make_unique<BoxTextSnapshot>();
  // Given back when the last holder lets go; one spare is kept, a second one freed.
  return std::shared_ptr<BoxTextSnapshot>(snapshot.release(),
                                          [shared = m_shared](BoxTextSnapshot* returned) {
                                            // owned is declared before the lock, so a second spare
                                            // is freed only after the mutex is released.
                                            std::unique_ptr<BoxTextSnapshot> owned(returned);
                                            const std::scoped_lock lock(shared->mutex);
                                            if (shared->spare == nullptr)
                                              shared->spare = std::move(owned);
                                          });
}

}  // namespace tavrel::app::win32
