// SPDX-License-Identifier: MIT
#include "app/window/form_controller.h"

#include <algorithm>

#include "app/core/decimals.h"
#include "text/utf16.h"

namespace tavrel::app::window {

EscapeAction escape_action(FrontEnd kind) {
  return kind == FrontEnd::kDesktop ? EscapeAction::kCloseWindow : EscapeAction::kLeaveBox;
}

std::u16string decimals_input(std::u16string_view arriving, Arrival how) {
  if (how == Arrival::kPasted) return std::u16string(arriving);
  std::u16string kept;
  for (std::size_t i = 0; i < arriving.size(); ++i) {
    const char16_t unit = arriving[i];
    // A surrogate pair writes a character outside the basic plane, which the box never takes.
    if (text::is_high_surrogate(unit) && i + 1 < arriving.size() &&
        text::is_low_surrogate(arriving[i + 1])) {
      ++i;
      continue;
    }
    if (!text::is_surrogate(unit) && core::accepts_decimals_char(unit)) kept.push_back(unit);
  }
  return kept;
}

BoxLayout layout_for(int client_width, int client_height, bool minimised) {
  return layout_rule(minimised ? 0 : client_width, minimised ? 0 : client_height,
                     form::kResult.rect.top);
}

void FormView::after_run(bool, bool) {}

FormController::FormController(FrontEnd kind, FormView& view, core::ResultBox& results,
                               core::ResultCache* cache, std::size_t long_line)
    : m_kind(kind),
      m_view(view),
      m_own_cache(cache == nullptr ? std::make_unique<core::ResultCache>() : nullptr),
      m_live(results, cache != nullptr ? *cache : *m_own_cache, m_script, long_line) {}

void FormController::on_input_changed() {
  if (!m_editing) run(false);
}

void FormController::note_input_change(std::size_t first, std::size_t last, std::size_t count) {
  m_live.note_input_change(first, last, count);
}

void FormController::on_calculate() {
  run(true);
}

void FormController::on_about() {
  edit_input([this] { m_view.insert_at_input_start(kAboutText); });
}

void FormController::on_input_double_click() {
  edit_input([this] { m_view.replace_input(""); });
}

bool FormController::on_decimals_left() {
  const text::Text before = m_view.decimals_text();
  const text::Text after = core::tidy_decimals(before);
  if (after == before) return false;
  // The tidy text is ASCII: as many characters as bytes, whatever the box counts in.
  m_view.replace_decimals(after, std::min(m_view.decimals_selection_start(), after.size()));
  return true;
}

EscapeAction FormController::on_escape() {
  const EscapeAction action = escape_action(m_kind);
  if (action == EscapeAction::kCloseWindow) {
    m_view.close_window();
  } else {
    m_view.leave_box();
  }
  return action;
}

void FormController::run(bool everything) {
  const text::Text decimals = m_view.decimals_text();
  if (core::InputBlocks* blocks = m_view.input_blocks()) {
    m_live.run(*blocks, decimals, everything);
  } else {
    m_live.run_text(m_view.input_text(), decimals, everything);
  }
  m_view.after_run(m_live.has_long_input_lines(), m_live.has_long_result_lines());
}

template <typename Edit>
void FormController::edit_input(Edit edit) {
  // The box reports the edit's change while it is made; the run comes after it, once.
  struct Editing {
    bool& flag;
    explicit Editing(bool& f) : flag(f) { flag = true; }
    ~Editing() { flag = false; }
  };
  {
    const Editing editing(m_editing);
    edit();
  }
  run(false);
}

}  // namespace tavrel::app::window
