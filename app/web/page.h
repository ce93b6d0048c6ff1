// SPDX-License-Identifier: MIT
// The web page's window over the calculation core: the two editor boxes as the live run knows
// them, each reached through a small object of the page's script, and the form's rules the page
// asks for. Plain C++; main.cpp binds it to the page's script.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "app/core/live_run.h"
#include "app/core/result_cache.h"
#include "eval/script_component.h"

namespace tavrel::app::web {

// What the page's script does for the core: the input box's lines and the result box's.
class Editors {
 public:
  virtual ~Editors() = default;
  // Returns the number of lines of the input box (an empty box has one).
  virtual std::size_t input_line_count() = 0;
  // Returns lines [first, end) of the input box in UTF-8, joined by LF.
  virtual std::string input_lines(std::size_t first, std::size_t end) = 0;
  // Replaces lines [first, end) of the result box (end past the last: to the end), their line
  // breaks included, with `lines`, each ending with LF. Not an undo step.
  virtual void replace_result_lines(std::size_t first, std::size_t end, std::string_view lines) = 0;
  // Puts the result box's caret after the last character and scrolls it into view.
  virtual void show_result_end() = 0;
};

class Page : core::InputBlocks, core::ResultBox {
 public:
  // The editors must outlive the page.
  explicit Page(Editors& editors);

  // Records that lines first..last (both included) of the input box's count lines are new or
  // altered.
  void note_input_change(std::size_t first, std::size_t last, std::size_t count);

  // Records that the user changed the result box: the next run writes it whole.
  void note_result_change() { m_live.note_result_change(); }

  // Brings the result box up to date under the decimal places text (UTF-8); `everything` for
  // the calculate button.
  void run(std::string_view decimals, bool everything);

 private:
  std::size_t block_count() override { return m_editors.input_line_count(); }
  core::BlockText read_blocks(std::size_t first, std::size_t end) override;
  void replace_lines(std::size_t first, std::size_t end, std::string_view lines) override;
  void show_end() override { m_editors.show_result_end(); }

  Editors& m_editors;
  core::ResultCache m_cache;
  eval::ScriptComponent m_script;
  core::LiveRun m_live;
};

// Returns the UTF-8 text in GBK, as the desktop's code page writes it.
std::string to_gbk(std::string_view utf8);

// Returns the form as JSON for the page's script: caption, heading, about text, face, colours,
// and each control's form name, place, text, accessible name and tab stop.
std::string form_json();

// Returns the decimal places text (UTF-8) as the box shows it once it loses the focus.
std::string tidy_decimals_text(std::string_view utf8);

// Returns the text the copy button puts on the clipboard for the result box's text (its lines
// ending with LF), or nothing when the box is empty and the clipboard keeps what it holds.
std::optional<std::string> clipboard_text(std::string_view result);

}  // namespace tavrel::app::web
