// SPDX-License-Identifier: MIT
#include "support/memory_boxes.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "eval/script_component.h"
#include "support/run_calculation.h"

namespace tavrel::support {
namespace {

using app::core::Box;

constexpr std::string_view kLineBreak = "\r\n";

std::string_view name_of(Box box) {
  switch (box) {
    case Box::kInput:
      return "input";
    case Box::kResult:
      return "result";
    case Box::kDecimals:
      return "decimals";
  }
  return "?";
}

}  // namespace

// The arguments come as input, decimals, result, while the members are set in their declared
// order: input, result, decimals.
MemoryBoxes::MemoryBoxes(text::Text input_text, text::Text decimals_text, text::Text result_text)
    : input(std::move(input_text)),
      result(std::move(result_text)),
      decimals(std::move(decimals_text)) {}

text::Text MemoryBoxes::get_text(Box box) {
  note("get", box);
  return text(box);
}

void MemoryBoxes::set_text(Box box, std::string_view t) {
  note("set", box, t);
  text(box) = t;
}

void MemoryBoxes::append_text(Box box, std::string_view t) {
  note("append", box, t);
  ++appends;
  text(box).append(t);
}

// Any box other than input or result maps to the decimals text.
text::Text& MemoryBoxes::text(Box box) {
  return box == Box::kInput ? input : box == Box::kResult ? result : decimals;
}

// Logs only while record is set; a "get" entry carries no text, so setting the result to "3" logs
// "set result 3" and reading the input logs "get input".
void MemoryBoxes::note(std::string_view operation, Box box, std::string_view t) {
  if (!record) return;
  std::string entry = text::concat(operation, " ", name_of(box));
  if (operation != "get") entry.append(" ").append(t);
  log.push_back(std::move(entry));
}

// Joins blocks first..end-1 with CR LF and gives each block one piece count: its own CR LF breaks
// plus one, so a block "1\r\n2" counts 2.
app::core::BlockText MemoryInputBlocks::read_blocks(std::size_t first, std::size_t end) {
  app::core::BlockText stretch;
  for (std::size_t i = first; i < end; ++i) {
    if (i > first) stretch.bytes.append(kLineBreak);
    stretch.bytes.append(blocks[i]);
    std::uint32_t breaks = 0;
    for (std::size_t at = blocks[i].find(kLineBreak); at != std::string::npos;
         at = blocks[i].find(kLineBreak, at + kLineBreak.size())) {
      ++breaks;
    }
    stretch.pieces.push_back(breaks + 1);
  }
  blocks_read += end - first;
  return stretch;
}

text::Text MemoryInputBlocks::input_text() const {
  text::Text t;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (i > 0) t.append(kLineBreak);
    t.append(blocks[i]);
  }
  return t;
}

// With end kToTheEnd the replacement runs to the result's last byte; lines_written counts LF bytes
// in the new lines.
void MemoryResultBox::replace_lines(std::size_t first, std::size_t end, std::string_view lines) {
  const std::size_t from = offset_of_line(first);
  const std::size_t to = end == kToTheEnd ? result.size() : offset_of_line(end);
  result.replace(from, to - from, lines);
  ++writes;
  lines_written += static_cast<std::size_t>(std::count(lines.begin(), lines.end(), '\n'));
}

std::size_t MemoryResultBox::offset_of_line(std::size_t line) const {
  std::size_t at = 0;
  for (std::size_t i = 0; i < line; ++i) {
    const std::size_t next = result.find(kLineBreak, at);
    if (next == std::string::npos) return result.size();
    at = next + kLineBreak.size();
  }
  return at;
}

// Always opens an undo step of its own and ends any typing run, so later typing opens a new step.
void MemoryForm::replace_input(std::string_view t) {
  undo_steps.push_back(input_box());
  m_typing = false;
  change_input(t);
}

void MemoryForm::insert_at_input_start(std::string_view t) {
  undo_steps.push_back(input_box());
  m_typing = false;
  change_input(text::concat(t, input_box()));
}

void MemoryForm::replace_decimals(std::string_view t, std::size_t at) {
  decimals = t;
  caret = at;
  selection_start = at;
}

// Consecutive typing shares one undo step; replace_input, insert_at_input_start and undo end the
// run.
void MemoryForm::type(std::string_view t) {
  if (!m_typing) undo_steps.push_back(input_box());
  m_typing = true;
  change_input(text::concat(input_box(), t));
}

// An empty history leaves the input untouched and reports nothing.
void MemoryForm::undo() {
  if (undo_steps.empty()) return;
  const text::Text before = std::move(undo_steps.back());
  undo_steps.pop_back();
  m_typing = false;
  change_input(before);
}

// Splitting always yields at least one block: empty text gives one empty block, and "a\r\n" gives
// "a" and "".
void MemoryForm::change_input(std::string_view t) {
  std::vector<text::Text> blocks;
  std::size_t start = 0;
  for (std::size_t at = t.find(kLineBreak); at != std::string_view::npos;
       at = t.find(kLineBreak, start)) {
    blocks.emplace_back(t.substr(start, at - start));
    start = at + kLineBreak.size();
  }
  blocks.emplace_back(t.substr(start));
  input.blocks = std::move(blocks);
  // Without a controller only the text changes.
  if (controller == nullptr) return;
  // As the toolkits do: every block may be new, and the change is reported at once.
  if (m_by_blocks) controller->note_input_change(0, input.blocks.size() - 1, input.blocks.size());
  controller->on_input_changed();
}

// Fresh boxes and a fresh script on each call, so no state carries over between runs.
text::Text full_run_result(std::string_view input, std::string_view decimals) {
  MemoryBoxes boxes{text::Text(input), text::Text(decimals)};
  eval::ScriptComponent script;
  run_calculation(boxes, script);
  return boxes.result;
}

}  // namespace tavrel::support
