// SPDX-License-Identifier: MIT
#include "app/window/caret_speech.h"

#include <utility>

namespace tavrel::app::window {

void CaretSpeech::arm(Millis now) {
  m_armed = true;
  m_waiting_for_focus = false;
  m_due = now + m_pause;
}

void CaretSpeech::on_caret_line(std::size_t line, Millis now) {
  if (m_caret_line == line) return;
  m_caret_line = line;
  arm(now);
}

void CaretSpeech::on_input_focused(Millis now) {
  if (m_waiting_for_focus) arm(now);
}

std::optional<std::string> CaretSpeech::speak_due(Millis now, CaretLineView& view) {
  if (!m_armed || now < m_due) return std::nullopt;
  m_armed = false;
  if (!view.accessibility_active()) return std::nullopt;
  if (!view.input_focused()) {
    m_waiting_for_focus = true;
    return std::nullopt;
  }
  const std::size_t line = view.caret_line();
  // The line the caret is on now is the one reported, whichever event armed the rule.
  m_caret_line = line;
  std::string text = view.result_line(line);
  const bool heard = m_spoken && m_spoken->first == line && m_spoken->second == text;
  // An empty result is kept as heard too: coming back from it to a line says that line again.
  m_spoken.emplace(line, text);
  if (heard || text.empty()) return std::nullopt;
  return text;
}

}  // namespace tavrel::app::window
