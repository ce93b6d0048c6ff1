// SPDX-License-Identifier: MIT
// The script component: evaluates one normalised expression and gives its value as text.
#pragma once

#include <optional>
#include <string_view>

#include "text/text.h"

namespace tavrel::eval {

class ScriptComponent {
 public:
  // Makes a component with its engine; with engine_available false, one whose engine could not
  // be created, so that every evaluation gives the empty text.
  explicit ScriptComponent(bool engine_available = true) : m_created(engine_available) {}

  // Returns the value of the expression as text, or the empty text when it cannot be evaluated.
  text::Text evaluate(std::string_view expression);

  // Returns the value of the expression, or nothing when it cannot be evaluated: the number that
  // to_number reads back from evaluate's text, without the trip through the text.
  std::optional<double> evaluate_number(std::string_view expression);

 private:
  bool m_created = false;
};

}  // namespace tavrel::eval
