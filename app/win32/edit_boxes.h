// SPDX-License-Identifier: MIT
// The edit boxes of the main window beyond what the system's edit control does: the result box
// as the live run writes it, line by line.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/live_run.h"

namespace tavrel::app::win32 {

// Returns the window's text in UTF-16; a box's line breaks are CR LF.
std::wstring window_text(HWND handle);

// Puts a multi-line edit box's text (as window_text returns it) into `text`, in the memory
// `text` holds when that is enough, copied straight from the box's own buffer (EM_GETHANDLE):
// for a large text, a third of the time WM_GETTEXT takes into new memory.
void copy_multiline_text(HWND box, std::wstring& text);

// Selects characters [start, end) of an edit box (end -1: to the end of its text).
void select(HWND box, int start, int end);

// Returns where the edit box's selection begins (the caret when nothing is selected).
std::size_t selection_start(HWND box);

// Replaces the edit box's selection with text as the box's undo step.
void replace_selection(HWND box, const std::wstring& text);

// Puts text in front of the edit box's text as its undo step; the selection stays on the same
// characters.
void insert_at_start(HWND box, const std::wstring& text);

// Returns the result string of the input method's composition in the box, or nothing.
std::wstring composition_result(HWND box);

// Returns whether the key moves an edit box's caret without changing its text.
bool moves_caret(WPARAM key);

// Applies the form's rule for typed text to a message for the decimal places box: a typed
// character (WM_CHAR, WM_IME_CHAR) the rule drops is swallowed, and an input method's result
// string (WM_IME_COMPOSITION) goes in as the rule keeps it, its result flags then cleared from
// `lparam`. Returns true when the message is done with and must not reach the box.
bool drop_refused_typing(HWND box, UINT message, WPARAM wparam, LPARAM& lparam);

// Copies the result box's text to the clipboard for `owner`, unless the box is empty: in the
// system code page (CR LF kept) and in UTF-16, which keeps what code page 936 cannot hold. A
// clipboard held by another program is left as it is.
void copy_result(HWND owner, HWND result_box);

// The result box: replaces whole lines in place, with the box's drawing held from the first
// replacement of a run until show_end.
class ResultBox : public core::ResultBox {
 public:
  // Takes the edit control the box is; until then the box has none and must not be written.
  void attach(HWND box) { m_box = box; }

  void replace_lines(std::size_t first, std::size_t end, std::string_view lines) override;
  void show_end() override;

 private:
  // Returns the UTF-16 position at which the line starts.
  std::size_t line_start(std::size_t line) const;

  HWND m_box = nullptr;
  // The box's lines as the live run wrote them, in UTF-16 units with their CR LF: the edit
  // control's own line numbers count wrapped lines, not the lines between line breaks.
  std::vector<std::size_t> m_lengths;
  bool m_redraw_held = false;
};

}  // namespace tavrel::app::win32
