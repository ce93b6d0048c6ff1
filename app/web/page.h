// SPDX-License-Identifier: MIT
// The web page's window over the calculation core: the page's boxes as the form's controller and
// the live run know them, each reached through a small object of the page's script. Plain C++;
// main.cpp binds it to the page's script.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/live_run.h"
#include "app/keep/kept.h"
#include "app/window/form_controller.h"

namespace tavrel::app::web {

// What the page's script does for the core, texts in UTF-8 with LF line breaks.
class Editors {
 public:
  virtual ~Editors() = default;
  // Returns the number of lines of the input box (an empty box has one).
  virtual std::size_t input_line_count() = 0;
  // Returns lines [first, end) of the input box, joined by LF.
  virtual std::string input_lines(std::size_t first, std::size_t end) = 0;
  // Replaces lines [first, end) of the result box (end past the last: to the end), their line
  // breaks included, with `lines`, each ending with LF. Not an undo step.
  virtual void replace_result_lines(std::size_t first, std::size_t end, std::string_view lines) = 0;
  // Puts the result box's caret after the last character and scrolls it into view.
  virtual void show_result_end() = 0;
  // Replaces the input box's whole text as an undo step of its own.
  virtual void replace_input(std::string_view text) = 0;
  // Puts text before the input box's first character as an undo step of its own.
  virtual void insert_at_input_start(std::string_view text) = 0;
  // Returns the decimal places box's text.
  virtual std::string decimals_text() = 0;
  // Returns where the decimal places box's selection begins, in UTF-16 units.
  virtual std::size_t decimals_selection_start() = 0;
  // Replaces the decimal places box's text, with the caret at `caret`.
  virtual void replace_decimals(std::string_view text, std::size_t caret) = 0;
  // Takes the focus out of the control that has it.
  virtual void leave_box() = 0;
  // Closes the browser's window, where the browser lets a page do so.
  virtual void close_window() = 0;

  // Keeping the page's document.
  // Returns the input box's text as it stands: the editor's own copy, which no edit changes.
  virtual std::shared_ptr<const keep::TextSnapshot> input_snapshot() = 0;
  // Returns where the input box's caret is.
  virtual keep::Place input_caret() = 0;
  // Returns the input box's first line in view.
  virtual std::size_t input_top_line() = 0;
  // Puts a kept document in the boxes (the input box's text as its first state, no undo step).
  virtual void restore_boxes(const keep::Restored& document) = 0;
  // Has the page's keep_due called once, `delay` from now; a later call replaces an earlier one.
  virtual void keep_after(std::chrono::milliseconds delay) = 0;
  // Has the page's run_posted called soon, after the script's current task.
  virtual void run_posted_soon() = 0;
  // Shows the notice of keeping (UTF-8; empty: all is well).
  virtual void show_keep_notice(std::string_view notice) = 0;
};

class Page : core::InputBlocks, core::ResultBox, window::FormView {
 public:
  // The editors must outlive the page.
  explicit Page(Editors& editors);

  // Returns the form's controller, which the page's events go to.
  window::FormController& controller() { return m_controller; }

  // Runs the tasks posted to the page's thread (FormView::post) so far.
  void run_posted();

 private:
  std::size_t block_count() override { return m_editors.input_line_count(); }
  core::BlockText read_blocks(std::size_t first, std::size_t end) override;
  void replace_lines(std::size_t first, std::size_t end, std::string_view lines) override;
  void show_end() override { m_editors.show_result_end(); }

  core::InputBlocks* input_blocks() override { return this; }
  text::Text input_text() override;
  void replace_input(std::string_view t) override;
  void insert_at_input_start(std::string_view t) override;
  text::Text decimals_text() override;
  std::size_t decimals_selection_start() override { return m_editors.decimals_selection_start(); }
  void replace_decimals(std::string_view t, std::size_t caret) override;
  void close_window() override { m_editors.close_window(); }
  void leave_box() override { m_editors.leave_box(); }

  std::shared_ptr<const keep::TextSnapshot> input_snapshot() override {
    return m_editors.input_snapshot();
  }
  std::string decimals_utf8() override { return m_editors.decimals_text(); }
  keep::Place input_caret() override { return m_editors.input_caret(); }
  std::size_t input_top_line() override { return m_editors.input_top_line(); }
  void restore_boxes(const keep::Restored& document) override { m_editors.restore_boxes(document); }
  void keep_after(std::chrono::milliseconds delay) override { m_editors.keep_after(delay); }
  void post(std::function<void()> task) override;
  void show_keep_notice(std::string_view notice) override { m_editors.show_keep_notice(notice); }

  Editors& m_editors;
  std::vector<std::function<void()>> m_posted;
  window::FormController m_controller;
};

// Returns the UTF-8 text in GBK, as the desktop's code page writes it.
std::string to_gbk(std::string_view utf8);

// Returns the text the copy button puts on the clipboard for the result box's text (its lines
// ending with LF), or nothing when the box is empty and the clipboard keeps what it holds.
std::optional<std::string> clipboard_text(std::string_view result);

}  // namespace tavrel::app::web
