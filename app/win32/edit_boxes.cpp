// SPDX-License-Identifier: MIT
#include "app/win32/edit_boxes.h"

#include <imm.h>

#include <algorithm>

#include "app/core/nearer_end.h"
#include "app/win32/code_page.h"
#include "app/window/form.h"
#include "app/window/form_controller.h"

namespace tavrel::app::win32 {
namespace {

// Returns the length of each line of the text, its CR LF included; the text ends with CR LF.
std::vector<std::size_t> line_lengths(std::wstring_view text) {
  // Splits after each CR LF: "a\r\nbc\r\n" gives 3 and 4. A tail without CR LF is a line of its
  // own ("x" gives 1), so the lengths always add up to the text's length.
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

// Puts data on the opened clipboard in a block of its own.
void put_on_clipboard(UINT format, const void* data, std::size_t bytes) {
  // The clipboard takes only moveable memory. The block is freed here unless SetClipboardData
  // accepted it, whether the lock or the hand-over failed.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (block == nullptr) return;
  if (void* target = GlobalLock(block)) {
    std::copy_n(static_cast<const char*>(data), bytes, static_cast<char*>(target));
    GlobalUnlock(block);
    if (SetClipboardData(format, block) != nullptr) return;  // the clipboard owns it now
  }
  GlobalFree(block);
}

}  // namespace

void select(HWND box, int start, int end) {
  SendMessageW(box, EM_SETSEL, static_cast<WPARAM>(start), end);
}

std::size_t selection_start(HWND box) {
  DWORD start = 0;
  SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
  return start;
}

void replace_selection(HWND box, const std::wstring& text) {
  SendMessageW(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
}

// The selection is read before select(0, 0) moves it, then shifted by the inserted length: with
// [2, 5) selected, inserting "ab" selects [4, 7), the same characters.
void insert_at_start(HWND box, const std::wstring& text) {
  DWORD start = 0;
  DWORD end = 0;
  SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  select(box, 0, 0);
  replace_selection(box, text);
  const auto shift = static_cast<DWORD>(text.size());
  SendMessageW(box, EM_SETSEL, start + shift, end + shift);
}

std::wstring composition_result(HWND box) {
  HIMC context = ImmGetContext(box);
  if (context == nullptr) return {};
  // The first call, with no buffer, returns the result's size in bytes: 6 bytes make 3 UTF-16
  // units. Nothing is copied when there is no result.
  const LONG bytes = ImmGetCompositionStringW(context, GCS_RESULTSTR, nullptr, 0);
  std::wstring result(bytes > 0 ? static_cast<std::size_t>(bytes) / sizeof(wchar_t) : 0, L'\0');
  if (!result.empty()) {
    ImmGetCompositionStringW(context, GCS_RESULTSTR, result.data(),
                             static_cast<DWORD>(result.size() * sizeof(wchar_t)));
  }
  ImmReleaseContext(box, context);
  return result;
}

bool moves_caret(WPARAM key) {
  switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
      return true;
    default:
      return false;
  }
}

bool drop_refused_typing(HWND box, UINT message, WPARAM wparam, LPARAM& lparam) {
  constexpr LPARAM kResult =
      GCS_RESULTSTR | GCS_RESULTCLAUSE | GCS_RESULTREADSTR | GCS_RESULTREADCLAUSE;
  if (message == WM_CHAR || message == WM_IME_CHAR) {
    // One UTF-16 unit a message: a key, or a character of an input method's result.
    const auto unit = static_cast<char16_t>(wparam);
    // True only when the rule keeps nothing of the unit; a kept unit reaches the box as it came.
    return window::decimals_input({&unit, 1}, window::Arrival::kTyped).empty();
  }
  // Composition messages without a finished result string pass to the box untouched.
  if (message != WM_IME_COMPOSITION || (lparam & GCS_RESULTSTR) == 0) return false;
  // The result string goes in as the rule keeps it; the box shows the rest of the message (the
  // composition) itself.
  const std::wstring result = composition_result(box);
  const std::u16string kept = window::decimals_input(
      {reinterpret_cast<const char16_t*>(result.data()), result.size()}, window::Arrival::kTyped);
  replace_selection(box, std::wstring(kept.begin(), kept.end()));
  // The result is inserted here, so its flags are cleared to keep the box from inserting it again.
  // GCS_RESULTSTR | GCS_COMPSTR leaves GCS_COMPSTR and the box still gets the message, while a
  // result alone leaves 0 and the message is dropped.
  lparam &= ~kResult;
  return lparam == 0;
}

void copy_result(HWND owner, HWND result_box) {
  const std::wstring wide = window_text(result_box);
  const auto gbk = window::clipboard_text(to_gbk(wide), window::kWindowsLineEnd);
  // An empty box yields no text, so the clipboard is never opened. EmptyClipboard makes `owner`
  // the clipboard's owner before both formats go on.
  if (!gbk || !OpenClipboard(owner)) return;
  EmptyClipboard();
  // Both with their terminating zero.
  put_on_clipboard(CF_TEXT, gbk->c_str(), gbk->size() + 1);
  put_on_clipboard(CF_UNICODETEXT, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
  CloseClipboard();
}

std::wstring window_text(HWND handle) {
  // GetWindowTextW gets room for the terminating zero in the slot the string keeps after its end.
  // The copied count then trims the string, since the text may have shrunk between the two calls.
  std::wstring text(text_length(handle), L'\0');
  const int copied = GetWindowTextW(handle, text.data(), static_cast<int>(text.size() + 1));
  text.resize(static_cast<std::size_t>(std::max(copied, 0)));
  return text;
}

void copy_multiline_text(HWND box, std::wstring& text) {
  const std::size_t length = text_length(box);
  // Memory far larger than the text (the box was emptied) goes back.
  if (text.capacity() > 2 * length + 4096) std::wstring().swap(text);
  // The box's own buffer is copied for `length` units. When the handle or the lock fails, the copy
  // goes through window_text instead.
  if (auto buffer = reinterpret_cast<HLOCAL>(SendMessageW(box, EM_GETHANDLE, 0, 0))) {
    if (const auto* units = static_cast<const wchar_t*>(LocalLock(buffer))) {
      text.assign(units, length);
      LocalUnlock(buffer);
      return;
    }
  }
  text = window_text(box);
}

std::size_t ResultBox::line_start(std::size_t line) const {
  // Counted from m_lengths, not from the edit control's line numbers; the box's whole length goes
  // to core::sum_before as well.
  return core::sum_before(m_lengths, line, text_length(m_box));
}

void ResultBox::replace_lines(std::size_t first, std::size_t end, std::string_view lines) {
  // Drawing is turned off once per run, on the first replacement, and stays off until show_end
  // turns it back on.
  if (!m_redraw_held) {
    SendMessageW(m_box, WM_SETREDRAW, FALSE, 0);
    m_redraw_held = true;
  }
  const std::wstring text = from_gbk(lines);
  const std::size_t count = m_lengths.size();
  const std::size_t whole = text_length(m_box);
  // A line index at or past the recorded count means the box's end, so first = end = count
  // appends. With lengths {3, 4}, replacing [1, 2) selects units 3 to 7.
  const std::size_t from = first >= count ? whole : line_start(first);
  const std::size_t to = end >= count ? whole : line_start(end);
  SendMessageW(m_box, EM_SETSEL, from, to);
  SendMessageW(m_box, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));

  const std::vector<std::size_t> lengths = line_lengths(text);
  // The same clamped indices update m_lengths, keeping it in step with the box: {3, 4} with [1, 2)
  // replaced by "x\r\n" becomes {3, 3}.
  const auto begin = m_lengths.begin() + static_cast<std::ptrdiff_t>(std::min(first, count));
  m_lengths.erase(begin, m_lengths.begin() + static_cast<std::ptrdiff_t>(std::min(end, count)));
  m_lengths.insert(m_lengths.begin() + static_cast<std::ptrdiff_t>(std::min(first, count)),
                   lengths.begin(), lengths.end());
}

void ResultBox::show_end() {
  if (m_redraw_held) {
    // Drawing comes back and the whole box is invalidated, since nothing was painted while drawing
    // was held.
    SendMessageW(m_box, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(m_box, nullptr, TRUE);
    m_redraw_held = false;
  }
  const int length = GetWindowTextLengthW(m_box);
  SendMessageW(m_box, EM_SETSEL, length, length);
  SendMessageW(m_box, EM_SCROLLCARET, 0, 0);
}

}  // namespace tavrel::app::win32
