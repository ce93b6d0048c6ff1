// SPDX-License-Identifier: MIT
// Driving the main window as a user would, for the window's tests and its benchmark: the window
// shown with a cache of its own, its controls found by their form names, typing and pasting.
#pragma once

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <QTest>
#include <QTextCursor>
#include <QWidget>
#include <QtGlobal>
#include <algorithm>
#include <memory>

#include "app/core/result_cache.h"
#include "app/qt/edit_boxes.h"
#include "app/qt/main_window.h"
#include "app/window/form.h"

namespace tavrel::support::qt {

// Returns the window's control of this object name; a missing control ends the program.
template <typename T = QWidget>
T* findControl(const QWidget& window, const char* name) {
  T* found = window.findChild<T*>(QString::fromUtf8(name));
  if (found == nullptr) qFatal("no control named %s", name);
  return found;
}

// Types text as a keyboard would: one key press per character (a surrogate pair counts as one),
// "\n" as the Return key, "\b" as Backspace. QTest::keyClicks cannot, as it passes only Latin-1
// characters.
inline void typeText(QWidget* widget, const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('\n') || text[i] == QLatin1Char('\b')) {
      QTest::keyClick(widget, text[i] == QLatin1Char('\n') ? Qt::Key_Return : Qt::Key_Backspace);
      continue;
    }
    const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text.mid(i, n), Qt::NoModifier);
    i += n - 1;
  }
}

// Places the caret of a box at a character position, with the anchor at another (clamped to
// the text).
inline void select(QPlainTextEdit* box, int anchor, int position) {
  QTextCursor cursor = box->textCursor();
  const int end = box->document()->characterCount() - 1;
  cursor.setPosition(std::clamp(anchor, 0, end));
  cursor.setPosition(std::clamp(position, 0, end), QTextCursor::KeepAnchor);
  box->setTextCursor(cursor);
}

// Puts text on the clipboard and pastes it into the box with Ctrl+V.
inline void paste(QWidget* box, const QString& text) {
  QGuiApplication::clipboard()->setText(text);
  QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

// The main window with a cache of its own, for a test class to derive from beside QObject.
class WindowFixture {
 protected:
  // Makes and shows a fresh window; returns false when it did not become active in time.
  bool showWindow() {
    m_window.reset();
    m_results = std::make_unique<app::core::ResultCache>();
    m_window = std::make_unique<app::qt::MainWindow>(*m_results);
    m_window->show();
    return QTest::qWaitForWindowActive(m_window.get());
  }
  void closeWindow() {
    m_window.reset();
    m_results.reset();
  }

  template <typename T = QWidget>
  T* control(const char* name) const {
    return findControl<T>(*m_window, name);
  }
  app::qt::PlainBox* input() const {
    return control<app::qt::PlainBox>(app::window::form::kInput.name);
  }
  app::qt::PlainBox* result() const {
    return control<app::qt::PlainBox>(app::window::form::kResult.name);
  }
  QLineEdit* decimals() const { return control<QLineEdit>(app::window::form::kDecimals.name); }
  // Returns a box's text as the calculation run reads it.
  QByteArray boxText(app::core::Box box) const {
    return QByteArray::fromStdString(m_window->get_text(box));
  }

  std::unique_ptr<app::core::ResultCache> m_results;
  std::unique_ptr<app::qt::MainWindow> m_window;
};

}  // namespace tavrel::support::qt
