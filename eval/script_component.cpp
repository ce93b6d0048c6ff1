// SPDX-License-Identifier: MIT
#include "eval/script_component.h"

#include "eval/expression.h"

namespace tavrel::eval {

text::Text ScriptComponent::evaluate(std::string_view expression) {
  const std::optional<double> value = evaluate_number(expression);
  // A missing engine and a failed evaluation both arrive here as an empty optional, so both give
  // the same empty text.
  return value ? value_text(*value) : text::Text();
}

std::optional<double> ScriptComponent::evaluate_number(std::string_view expression) {
  // Checked first, so a component made without its engine never calls evaluate_expression.
  if (!m_created) return std::nullopt;
  const Evaluation result = evaluate_expression(expression);
  if (!result.ok) return std::nullopt;
  return result.value;
}

}  // namespace tavrel::eval
