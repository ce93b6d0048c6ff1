// SPDX-License-Identifier: MIT
#include "app/window/form_controller.h"

#include <algorithm>
#include <utility>

#include "app/core/decimals.h"
#include "text/utf16.h"

namespace tavrel::app::window {

EscapeAction escape_action(FrontEnd kind) {
  return kind == FrontEnd::kDesktop ? EscapeAction::kCloseWindow : EscapeAction::kLeaveBox;
}

std::u16string decimals_input(std::u16string_view arriving, Arrival how) {
  // Pasted text skips the filter entirely.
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
    // A lone surrogate is dropped here, like any character that core::accepts_decimals_char
    // rejects.
    if (!text::is_surrogate(unit) && core::accepts_decimals_char(unit)) kept.push_back(unit);
  }
  return kept;
}

BoxLayout layout_for(int client_width, int client_height, bool minimised) {
  // The result box's height is measured down from its top in the form.
  return layout_rule(minimised ? 0 : client_width, minimised ? 0 : client_height,
                     form::kResult.rect.top);
}

// The defaults below let a front end that keeps nothing leave them out. Each does nothing or gives
// an empty value.
void FormView::after_run(bool, bool) {}

std::shared_ptr<const keep::TextSnapshot> FormView::input_snapshot() {
  return std::make_shared<keep::Utf8Snapshot>(std::string());
}

std::string FormView::decimals_utf8() {
  return {};
}

keep::Place FormView::input_caret() {
  return {};
}

std::size_t FormView::input_top_line() {
  return 0;
}

void FormView::restore_boxes(const keep::Restored&) {}

void FormView::keep_after(std::chrono::milliseconds) {}

// By default the task runs at once, on the calling thread.
void FormView::post(std::function<void()> task) {
  task();
}

void FormView::show_keep_notice(std::string_view) {}

std::string failing_notice(std::string_view trouble) {
  return "输入的文字未能保存（" + std::string(trouble) + "），仍在重试";
}

std::string set_aside_notice(const std::vector<std::string>& names) {
  std::string notice = "保存的文字有损坏，原文件已另存为 ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    // A separator goes before every name but the first.
    if (i > 0) notice += "、";
    notice += names[i];
  }
  return notice;
}

FormController::FormController(FrontEnd kind, FormView& view, core::ResultBox& results,
                               core::ResultCache* cache, std::size_t long_line)
    : m_kind(kind),
      m_view(view),
      m_own_cache(cache == nullptr ? std::make_unique<core::ResultCache>() : nullptr),
      m_live(results, cache != nullptr ? *cache : *m_own_cache, m_script, long_line) {}

FormController::~FormController() {
  // This flushes and detaches the store, so no outcome is posted for a controller that is gone.
  keep_in(nullptr);
}

void FormController::on_input_changed() {
  note_keep_change();
  // During edit_input the change is still noted for keeping, but the run is left to edit_input,
  // which makes exactly one.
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
  // An already tidy text leaves the box, its caret and its selection untouched.
  if (after == before) return false;
  // The tidy text is ASCII: as many characters as bytes, whatever the box counts in.
  m_view.replace_decimals(after, std::min(m_view.decimals_selection_start(), after.size()));
  // The tidy is itself a change to keep.
  note_keep_change();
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

void FormController::keep_in(keep::Store* store) {
  if (m_store != nullptr) {
    // Outcomes of writes still on their way must not reach a controller that no longer listens.
    m_store->flush();
    m_store->set_sink(nullptr);
  }
  m_store = store;
  if (m_store == nullptr) return;
  // The store may call the sink on its own thread, so the outcome is copied into a task that runs
  // on the window's thread.
  m_store->set_sink([this](const keep::Outcome& outcome) {
    m_view.post([this, outcome] { on_keep_outcome(outcome); });
  });
}

void FormController::restore(const keep::Restored& document) {
  {
    // The saved values are put back afterwards. While restore_boxes fills the boxes, their change
    // notices neither note a keep (m_restoring) nor run (m_editing); the single run comes below.
    const bool was_restoring = std::exchange(m_restoring, true);
    const bool was_editing = std::exchange(m_editing, true);
    m_view.restore_boxes(document);
    m_editing = was_editing;
    m_restoring = was_restoring;
  }
  // A later restore replaces the set-aside names rather than adding to them.
  m_set_aside = document.set_aside;
  show_notice();
  run(false);
}

void FormController::on_decimals_changed() {
  note_keep_change();
}

void FormController::on_keep_due() {
  if (m_store == nullptr) return;
  // With nothing changed since the last take and no failed write, the timer firing does nothing.
  if (m_schedule.pending() || m_retrying) take_and_keep();
}

void FormController::keep_now() {
  if (m_store == nullptr) return;
  take_and_keep();
  // flush returns once the store has written, which the fatal path and the window's closing rely
  // on.
  m_store->flush();
}

void FormController::note_keep_change() {
  // Changes made by restore_boxes are what was kept already, so they are not kept again.
  if (m_store == nullptr || m_restoring) return;
  const keep::Clock::time_point now = m_now();
  const keep::Clock::time_point due = m_schedule.note_change(now);
  // The window's thread may have been held past the due time (a long paste): due now, then.
  m_view.keep_after(std::max(std::chrono::ceil<std::chrono::milliseconds>(due - now),
                             std::chrono::milliseconds(0)));
}

void FormController::take_and_keep() {
  // The schedule is told first, so changes noted after this snapshot make it pending again.
  m_schedule.note_kept();
  m_store->keep(keep::Kept{m_view.input_snapshot(), m_view.decimals_utf8(), m_view.input_caret(),
                           m_view.input_top_line()});
}

void FormController::on_keep_outcome(const keep::Outcome& outcome) {
  if (outcome.written) {
    // A success while nothing failed shows nothing new. The first success after a failure clears
    // the trouble and updates the notice.
    if (!std::exchange(m_retrying, false)) return;
    m_trouble.clear();
  } else {
    // Every failure schedules a retry. The notice changes only on the first failure or when the
    // reason differs from the one shown.
    const bool news = !m_retrying || m_trouble != outcome.trouble;
    m_retrying = true;
    m_view.keep_after(keep::kRetry);
    if (!news) return;
    m_trouble = outcome.trouble;
  }
  show_notice();
}

void FormController::show_notice() {
  // A failing write's notice wins. Once writes succeed, the set-aside notice, or an empty one,
  // comes back.
  if (!m_trouble.empty()) return m_view.show_keep_notice(failing_notice(m_trouble));
  m_view.show_keep_notice(m_set_aside.empty() ? std::string() : set_aside_notice(m_set_aside));
}

void FormController::run(bool everything) {
  const text::Text decimals = m_view.decimals_text();
  // Blocks let m_live recompute only the changed lines. Otherwise it is given the whole text.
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
    // The flag is reset to false when the scope ends, also when the edit throws. In that case the
    // exception passes on and no run follows.
    bool& flag;
    explicit Editing(bool& f) : flag(f) { flag = true; }
    ~Editing() { flag = false; }
  };
  {
    const Editing editing(m_editing);
    edit();
  }
  // The run comes after the flag is cleared and happens once, however many change notices the edit
  // raised.
  run(false);
}

}  // namespace tavrel::app::window
