// SPDX-License-Identifier: MIT
#include "app/qt/speech.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTimer>
#include <QtGlobal>
#include <algorithm>

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariantMap>
#endif

namespace tavrel::app::qt {
namespace {

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
// Qt before 6.8 has no announcement, and Orca 43 ignores the AT-SPI Announcement event. It speaks
// a change of the focused object's description; Qt's own setAccessibleDescription() sends an
// object reference in place of the text in that event (Orca: "bad content sent to speak()"), so
// the event goes out here, on the toolkit's accessibility bus connection, as AT-SPI defines it.
// The same holds for a change of the name.
void send_property_change(const QString& path, const QString& property, const QString& text) {
  QDBusConnection bus(QStringLiteral("a11y"));  // the connection Qt's AT-SPI bridge opened
  if (!bus.isConnected()) return;
  QDBusMessage signal = QDBusMessage::createSignal(
      path, QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("PropertyChange"));
  signal << property << 0 << 0 << QVariant::fromValue(QDBusVariant(text)) << QVariantMap();
  bus.send(signal);
}

void send_description(const QString& path, const QString& description) {
  send_property_change(path, QStringLiteral("accessible-description"), description);
}

// Returns the object's path on the accessibility bus, or empty when it has no accessibility.
QString bus_path(QWidget* widget) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
  if (accessible == nullptr) return {};
  // Qt's AT-SPI bridge names each object by its unique id under this path.
  return QStringLiteral("/org/a11y/atspi/accessible/") +
         QString::number(QAccessible::uniqueId(accessible));
}
#endif

}  // namespace

void speak_for(QWidget* box, const QString& text) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
  QAccessibleAnnouncementEvent event(box, text);
  QAccessible::updateAccessibility(&event);
#else
  const QString path = bus_path(box);
  if (path.isEmpty()) return;
  send_description(path, text);
  send_description(path, QString());
#endif
}

void tell_name_changed(QWidget* widget) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
  QAccessibleEvent event(widget, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&event);
#else
  if (!QAccessible::isActive()) return;
  const QString path = bus_path(widget);
  if (path.isEmpty()) return;
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
  send_property_change(path, QStringLiteral("accessible-name"),
                       accessible->text(QAccessible::Name));
#endif
}

CaretLineSpeaker::CaretLineSpeaker(QPlainTextEdit* input, QPlainTextEdit* result,
                                   QLineEdit* decimals, QObject* parent)
    : QObject(parent), m_input(input), m_result(result), m_timer(new QTimer(this)) {
  m_clock.start();
  m_timer->setSingleShot(true);
  connect(m_timer, &QTimer::timeout, this, &CaretLineSpeaker::speakIfDue);
  // Without a screen reader each handler returns at once: typing pays for nothing. The boxes'
  // connections belong to the parent (the window), which cuts its controls' connections to
  // itself before they are destroyed: none of these runs on the way.
  connect(input, &QPlainTextEdit::textChanged, parent, [this] {
    if (!QAccessible::isActive()) return;
    m_speech.on_input_changed(now());
    schedule();
  });
  connect(input, &QPlainTextEdit::cursorPositionChanged, parent, [this] {
    if (!QAccessible::isActive()) return;
    m_speech.on_caret_line(caret_line(), now());
    schedule();
  });
  connect(decimals, &QLineEdit::textChanged, parent, [this] {
    if (!QAccessible::isActive()) return;
    m_speech.on_decimals_changed(now());
    schedule();
  });
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* focused) {
    if (focused != m_input || !QAccessible::isActive()) return;
    m_speech.on_input_focused(now());
    schedule();
  });
}

bool CaretLineSpeaker::accessibility_active() {
  return QAccessible::isActive();
}

bool CaretLineSpeaker::input_focused() {
  return m_input->hasFocus();
}

std::size_t CaretLineSpeaker::caret_line() {
  return static_cast<std::size_t>(std::max(0, m_input->textCursor().blockNumber()));
}

std::string CaretLineSpeaker::result_line(std::size_t line) {
  const QTextBlock block = m_result->document()->findBlockByNumber(static_cast<int>(line));
  return block.isValid() ? block.text().toStdString() : std::string();
}

void CaretLineSpeaker::schedule() {
  if (const auto due = m_speech.due()) {
    m_timer->start(static_cast<int>(std::max<window::Millis>(0, *due - now())));
  }
}

void CaretLineSpeaker::speakIfDue() {
  if (const auto text = m_speech.speak_due(now(), *this)) {
    speak_for(m_input, QString::fromStdString(*text));
  }
  schedule();
}

}  // namespace tavrel::app::qt
