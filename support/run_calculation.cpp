// SPDX-License-Identifier: MIT
#include "support/run_calculation.h"

#include "app/core/fatal_error.h"
#include "eval/format_number.h"
#include "eval/to_number.h"
#include "formula/normalise_formula.h"

namespace tavrel::support {
namespace {

namespace core = app::core;
using core::Box;
using core::Boxes;

// Returns item i (1-based) of the list; an index outside it is a fatal error.
const text::Text& item(const text::TextList& list, std::size_t i) {
  if (i < 1) core::fatal_error(core::kIndexBelowOne, core::kIndexBelowOneMessage);
  if (i > list.size()) core::fatal_error(core::kIndexBeyondLast, core::kIndexBeyondLastMessage);
  return list[i - 1];
}

// Evaluates the expression and formats its value; the decimal places box is read once when it
// is empty and a second time, after the evaluation, when it is not.
text::Text value_of(std::string_view expression, Boxes& boxes, eval::ScriptComponent& script) {
  const text::Text decimals = boxes.get_text(Box::kDecimals);
  const double value = eval::to_number(script.evaluate(expression));
  if (text::compare(decimals, "") == 0) return eval::format_number(value);
  return eval::format_number(value, eval::to_integer(boxes.get_text(Box::kDecimals)));
}

}  // namespace

void run_calculation(Boxes& boxes, eval::ScriptComponent& script) {
  const text::TextList lines = text::split_lines(boxes.get_text(Box::kInput), "\r\n");
  boxes.set_text(Box::kResult, "");
  const std::size_t count = lines.size();
  for (std::size_t i = 1; i <= count; ++i) {
    const text::Text expression = formula::normalise_formula(item(lines, i));
    boxes.append_text(Box::kResult, text::concat(expression, "="));
    boxes.append_text(Box::kResult, text::concat(value_of(expression, boxes, script), "\r\n"));
  }
}

}  // namespace tavrel::support
