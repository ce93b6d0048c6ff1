// SPDX-License-Identifier: MIT
// The caret line's result, said to a screen reader as the window's rule decides
// (window::CaretSpeech): the input box's events and the toolkit's clock drive the rule, and a
// single-shot timer asks it again when its pause ends.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <string>

#include "app/window/caret_speech.h"

class QLineEdit;
class QPlainTextEdit;
class QTimer;
class QWidget;

namespace tavrel::app::qt {

// Says `text` to a screen reader on behalf of `box`, at once and politely. With Qt 6.8 or later
// it is the toolkit's announcement; before that, a change of the box's accessible description
// to the text on the accessibility bus (which Orca speaks for the focused object), followed by
// a change back to empty so that the same text can be said again later. The box's own
// description stays empty. Without an accessibility bus nothing happens.
void speak_for(QWidget* box, const QString& text);

// Tells a screen reader that the widget's name (a window's: its title) changed, with the new
// name in the event. Qt before 6.8 sends its own event with a reference to the object where
// AT-SPI has the text, so the event goes out on the accessibility bus here, as speak_for's do.
void tell_name_changed(QWidget* widget);

class CaretLineSpeaker : public QObject, private window::CaretLineView {
  Q_OBJECT

 public:
  // Follows the three boxes, which must outlive the speaker (a child of `parent`); the boxes'
  // connections are made with `parent` as their context.
  CaretLineSpeaker(QPlainTextEdit* input, QPlainTextEdit* result, QLineEdit* decimals,
                   QObject* parent);

 private:
  bool accessibility_active() override;
  bool input_focused() override;
  std::size_t caret_line() override;
  std::string result_line(std::size_t line) override;

  window::Millis now() const { return m_clock.elapsed(); }
  // Sets the timer for the rule's next moment, if any.
  void schedule();
  void speakIfDue();

  QPlainTextEdit* m_input;
  QPlainTextEdit* m_result;
  QTimer* m_timer;
  QElapsedTimer m_clock;
  window::CaretSpeech m_speech;
};

}  // namespace tavrel::app::qt
