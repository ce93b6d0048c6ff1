// SPDX-License-Identifier: MIT
// A window's boxes kept in memory, for the tests and fuzz targets of the calculation core: the
// three boxes as the calculation run knows them, the input and result boxes as the live run
// knows them, and the whole form as its controller drives it, each counting what is done to it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/boxes.h"
#include "app/core/live_run.h"
#include "app/window/form_controller.h"
#include "text/text.h"

namespace tavrel::support {

// The input, result and decimal places boxes as three texts.
class MemoryBoxes : public app::core::Boxes {
 public:
  MemoryBoxes() = default;
  explicit MemoryBoxes(text::Text input_text, text::Text decimals_text = {},
                       text::Text result_text = {});

  text::Text get_text(app::core::Box box) override;
  void set_text(app::core::Box box, std::string_view t) override;
  void append_text(app::core::Box box, std::string_view t) override;

  // Returns the box's text.
  text::Text& text(app::core::Box box);

  text::Text input;
  text::Text result;
  text::Text decimals;
  std::size_t appends = 0;  // calls of append_text
  // With record set, every operation in order: "get input", "set result T", "append result T".
  bool record = false;
  std::vector<std::string> log;

 private:
  void note(std::string_view operation, app::core::Box box, std::string_view t = {});
};

// An input box of blocks (paragraphs), each of which may hold line breaks of its own as CR LF.
class MemoryInputBlocks : public app::core::InputBlocks {
 public:
  std::size_t block_count() override { return blocks.size(); }
  app::core::BlockText read_blocks(std::size_t first, std::size_t end) override;

  // Returns the box's whole text: the blocks joined by CR LF.
  text::Text input_text() const;

  std::vector<text::Text> blocks{text::Text()};  // an empty box has one block
  std::size_t blocks_read = 0;                   // blocks that read_blocks returned
};

// A result box of CR LF lines.
class MemoryResultBox : public app::core::ResultBox {
 public:
  void replace_lines(std::size_t first, std::size_t end, std::string_view lines) override;
  void show_end() override { ++shows; }

  text::Text result;
  std::size_t writes = 0;         // calls of replace_lines
  std::size_t lines_written = 0;  // lines that they wrote
  std::size_t shows = 0;          // calls of show_end

 private:
  std::size_t offset_of_line(std::size_t line) const;
};

// A window's input and result boxes, as the live run reads and writes them.
class MemoryWindow : public MemoryInputBlocks, public MemoryResultBox {};

// The form as its controller drives it, as a toolkit's window would hold it: the input box (read
// by blocks, as the Qt window and the page read it, or whole, as the Windows window does) with
// its undo history, the decimal places box with its selection, and the result box. As a toolkit's
// box does, the input box reports each change of its text to the controller while it is made.
class MemoryForm : public app::window::FormView {
 public:
  explicit MemoryForm(bool by_blocks) : m_by_blocks(by_blocks) {}

  app::core::InputBlocks* input_blocks() override { return m_by_blocks ? &input : nullptr; }
  text::Text input_text() override { return input.input_text(); }
  void replace_input(std::string_view t) override;
  void insert_at_input_start(std::string_view t) override;
  text::Text decimals_text() override { return decimals; }
  std::size_t decimals_selection_start() override { return selection_start; }
  void replace_decimals(std::string_view t, std::size_t caret) override;
  void close_window() override { ++closes; }
  void leave_box() override { ++leaves; }

  // Returns the input box's text (line breaks CR LF).
  text::Text input_box() const { return input.input_text(); }
  // Types t at the end of the input box as a user does: one change, an undo step of its own
  // unless it joins the typing before it.
  void type(std::string_view t);
  // Undoes the last undo step: one change.
  void undo();
  // Returns the number of runs so far: every run ends by showing the result box's end once.
  std::size_t runs() const { return results.shows; }

  app::window::FormController* controller = nullptr;  // told of every change of the input box
  MemoryInputBlocks input;
  MemoryResultBox results;
  text::Text decimals;
  std::size_t selection_start = 0;     // where the decimal places box's selection begins
  std::size_t caret = 0;               // where replace_decimals put the caret
  std::vector<text::Text> undo_steps;  // the input box's text before each undo step
  std::size_t closes = 0;
  std::size_t leaves = 0;

 private:
  // Sets the input box's text and reports the change.
  void change_input(std::string_view t);

  bool m_by_blocks;
  bool m_typing = false;  // the last undo step is typing that more typing joins
};

// Returns what a calculation run from scratch leaves in the result box for these input and
// decimal places texts.
text::Text full_run_result(std::string_view input, std::string_view decimals = {});

}  // namespace tavrel::support
