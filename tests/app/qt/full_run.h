// SPDX-License-Identifier: MIT
// The result box's text as the calculation run from scratch writes it, for comparisons.
#pragma once

#include <QByteArray>
#include <string_view>

#include "app/core/run_calculation.h"
#include "eval/script_component.h"

namespace tavrel::app::qt::testing {

// The three boxes kept in memory: what the calculation run writes when no window is involved.
class MemoryBoxes : public app::core::Boxes {
 public:
  text::Text get_text(app::core::Box box) override { return text(box); }
  void set_text(app::core::Box box, std::string_view t) override { text(box) = t; }
  void append_text(app::core::Box box, std::string_view t) override { text(box) += t; }

  text::Text& text(app::core::Box box) {
    return box == app::core::Box::input    ? m_input
           : box == app::core::Box::result ? m_result
                                           : m_decimals;
  }

 private:
  text::Text m_input, m_result, m_decimals;
};

// Returns what run_calculation writes into the result box for these texts.
inline QByteArray fullRunResult(std::string_view input, std::string_view decimals = "") {
  MemoryBoxes boxes;
  boxes.set_text(app::core::Box::input, input);
  boxes.set_text(app::core::Box::decimals, decimals);
  eval::ScriptComponent script;
  app::core::run_calculation(boxes, script);
  return QByteArray::fromStdString(boxes.get_text(app::core::Box::result));
}

}  // namespace tavrel::app::qt::testing
