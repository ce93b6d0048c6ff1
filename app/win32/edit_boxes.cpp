// SPDX-License-Identifier: MIT
#include "app/win32/edit_boxes.h"

#include <algorithm>

#include "app/core/decimals.h"
#include "app/core/nearer_end.h"
#include "app/win32/code_page.h"

namespace tavrel::app::win32 {
namespace {

// Returns the length of each line of the text, its CR LF included; the text ends with CR LF.
std::vector<std::size_t> line_lengths(std::wstring_view text) {
  std::vector<std::size_t> lengths;
  std::size_t start = 0;
  for (std::size_t at = text.find(L"\r\n"); at != std::wstring_view::npos;
       at = text.find(L"\r\n", start)) {
    lengths.push_back(at + 2 - start);
    start = at + 2;
  }
  if (start < text.size()) lengths.push_back(text.size() - start);
  return lengths;
}

std::size_t text_length(HWND box) {
  return static_cast<std::size_t>(std::max(GetWindowTextLengthW(box), 0));
}

}  // namespace

std::wstring window_text(HWND handle) {
  std::wstring text(text_length(handle), L'\0');
  const int copied = GetWindowTextW(handle, text.data(), static_cast<int>(text.size() + 1));
  text.resize(static_cast<std::size_t>(std::max(copied, 0)));
  return text;
}

std::size_t ResultBox::line_start(std::size_t line) const {
  return core::sum_before(m_lengths, line, text_length(m_box));
}

void ResultBox::replace_lines(std::size_t first, std::size_t end, std::string_view lines) {
  if (!m_redraw_held) {
    SendMessageW(m_box, WM_SETREDRAW, FALSE, 0);
    m_redraw_held = true;
  }
  const std::wstring text = from_gbk(lines);
  const std::size_t count = m_lengths.size();
  const std::size_t whole = text_length(m_box);
  const std::size_t from = first >= count ? whole : line_start(first);
  const std::size_t to = end >= count ? whole : line_start(end);
  SendMessageW(m_box, EM_SETSEL, from, to);
  SendMessageW(m_box, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));

  const std::vector<std::size_t> lengths = line_lengths(text);
  const auto begin = m_lengths.begin() + static_cast<std::ptrdiff_t>(std::min(first, count));
  m_lengths.erase(begin, m_lengths.begin() + static_cast<std::ptrdiff_t>(std::min(end, count)));
  m_lengths.insert(m_lengths.begin() + static_cast<std::ptrdiff_t>(std::min(first, count)),
                   lengths.begin(), lengths.end());
}

void ResultBox::show_end() {
  if (m_redraw_held) {
    SendMessageW(m_box, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(m_box, nullptr, TRUE);
    m_redraw_held = false;
  }
  const int length = GetWindowTextLengthW(m_box);
  SendMessageW(m_box, EM_SETSEL, length, length);
  SendMessageW(m_box, EM_SCROLLCARET, 0, 0);
}

bool tidy_decimals_box(HWND box) {
  const std::wstring old = window_text(box);
  const std::wstring tidied = from_gbk(core::tidy_decimals(to_gbk(old)));
  if (tidied == old) return false;  // the selection stays as it is, hidden until the focus returns
  DWORD selection_start = 0;
  SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&selection_start), 0);
  SetWindowTextW(box, tidied.c_str());
  SendMessageW(box, EM_SETSEL, selection_start, selection_start);
  return true;
}

}  // namespace tavrel::app::win32
