// SPDX-License-Identifier: MIT
// When a screen reader hears the result of the caret's line: once typing, a move of the caret to
// another line or a change of the decimal places has paused for kSpeechPause, and only while the
// input box has the focus. Every front end drives the rule with its events and its own clock;
// the rule keeps no timer, so the front end asks again at due().
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace tavrel::app::window {

// Milliseconds of a clock that only goes forward, as the front end reads it.
using Millis = std::int64_t;

// How long the input must rest before the caret line's result is spoken: long enough that
// typing at an ordinary pace says nothing between the keys.
inline constexpr Millis kSpeechPause = 700;

// What the rule asks of the front end once the pause has lasted.
class CaretLineView {
 public:
  virtual ~CaretLineView() = default;

  // Returns whether a screen reader may be listening (the toolkit's accessibility is active).
  virtual bool accessibility_active() = 0;
  // Returns whether the input box has the keyboard focus.
  virtual bool input_focused() = 0;
  // Returns the caret's line in the input box, counted from 0 (lines end at line breaks, not
  // where the box wraps them).
  virtual std::size_t caret_line() = 0;
  // Returns the result box's line `line` (counted from 0) in UTF-8, without its line break; an
  // empty text when the result box has no such line.
  virtual std::string result_line(std::size_t line) = 0;
};

class CaretSpeech {
 public:
  explicit CaretSpeech(Millis pause = kSpeechPause) : m_pause(pause) {}

  // The input box's text changed (typing, pasting, undoing, a clear).
  void on_input_changed(Millis now) { arm(now); }
  // The caret is on `line` now; only a move to another line than the last one reported counts.
  void on_caret_line(std::size_t line, Millis now);
  // The decimal places box's text changed.
  void on_decimals_changed(Millis now) { arm(now); }
  // The input box got the focus: a result that waits for it is spoken after a pause.
  void on_input_focused(Millis now);

  // Returns when speak_due should be asked next, or nothing when nothing waits to be spoken.
  std::optional<Millis> due() const {
    return m_armed ? std::optional<Millis>(m_due) : std::nullopt;
  }

  // Returns the text to speak now: the caret line's result, once the pause has lasted since the
  // last event, while accessibility is active and the input box has the focus, unless it is the
  // same line and text as the last one met this way, or empty. Without the focus the result waits
  // for on_input_focused; before the pause has lasted it waits for due().
  std::optional<std::string> speak_due(Millis now, CaretLineView& view);

 private:
  void arm(Millis now);

  Millis m_pause;
  bool m_armed = false;              // an event waits for its pause to end
  bool m_waiting_for_focus = false;  // the pause ended while the focus was elsewhere
  Millis m_due = 0;
  std::optional<std::size_t> m_caret_line;  // the last line on_caret_line reported
  std::optional<std::pair<std::size_t, std::string>> m_spoken;  // the last line and text spoken
};

}  // namespace tavrel::app::window
