// SPDX-License-Identifier: MIT
// A window's boxes kept in memory, for the tests and fuzz targets of the calculation core: the
// three boxes as the calculation run knows them, and the input and result boxes as the live run
// knows them, each counting what is done to it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/boxes.h"
#include "app/core/live_run.h"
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

// Returns what a calculation run from scratch leaves in the result box for these input and
// decimal places texts.
text::Text full_run_result(std::string_view input, std::string_view decimals = {});

}  // namespace tavrel::support
