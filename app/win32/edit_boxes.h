// SPDX-License-Identifier: MIT
// The edit boxes of the main window beyond what the system's edit control does: the result box
// as the live run writes it, line by line, and the decimal places box's tidying.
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

// Tidies the text of the decimal places box as losing the focus does; returns true when that
// changed it. The caret keeps its place.
bool tidy_decimals_box(HWND box);

}  // namespace tavrel::app::win32
