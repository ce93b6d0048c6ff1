// SPDX-License-Identifier: MIT
#include "app/qt/keeping.h"

#include <QEvent>
#include <QGuiApplication>
#include <QSessionManager>
#include <QTimer>
#include <optional>

#include "app/keep/folder_store.h"
#include "app/qt/main_window.h"

namespace tavrel::app::qt {
namespace {

// How long a window that is never painted (started minimised, say) waits for its document.
constexpr int kLatestStartMs = 1000;

}  // namespace

DocumentKeeping::DocumentKeeping(MainWindow& window, keep::FolderStore* store)
    : QObject(&window), m_window(window), m_store(store) {
  m_window.installEventFilter(this);
  QTimer::singleShot(kLatestStartMs, this, &DocumentKeeping::startSoon);
  window::FormController* controller = &window.controller();
  auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (application == nullptr) return;
  // The session ending: the session manager asks for the data, then for the state.
  connect(application, &QGuiApplication::commitDataRequest, this,
          [controller](QSessionManager&) { controller->keep_now(); });
  connect(application, &QGuiApplication::saveStateRequest, this,
          [controller](QSessionManager&) { controller->keep_now(); });
  // Quitting without closing the window (a closed one has kept its document).
  connect(application, &QCoreApplication::aboutToQuit, this, [this, controller] {
    if (m_window.isVisible()) controller->keep_now();
  });
}

bool DocumentKeeping::eventFilter(QObject* watched, QEvent* event) {
  // Posted from the first paint, the start comes after the painted window reached the screen.
  if (watched == &m_window && event->type() == QEvent::Paint) startSoon();
  return QObject::eventFilter(watched, event);
}

void DocumentKeeping::startSoon() {
  if (m_starting) return;
  m_starting = true;
  m_window.removeEventFilter(this);
  QTimer::singleShot(0, this, &DocumentKeeping::start);
}

void DocumentKeeping::start() {
  window::FormController& controller = m_window.controller();
  if (m_store != nullptr) {
    if (const std::optional<keep::Restored> document = m_store->open()) {
      controller.restore(*document);
    }
    controller.keep_in(m_store);
  }
  emit ready();
}

}  // namespace tavrel::app::qt
