// SPDX-License-Identifier: MIT
// SIGTERM, SIGINT and SIGHUP end the window as its close button does, so that the document is
// kept: the signal handler only wakes the event loop, which closes the window.
#pragma once

#include <QObject>

class QWidget;

namespace tavrel::app::qt {

class EndSignals : public QObject {
  Q_OBJECT

 public:
  // While it lives, each of the three signals closes `window` from the event loop; a signal that
  // was ignored when the program started (nohup) stays ignored. One at a time in a process.
  explicit EndSignals(QWidget& window);
  // Gives the signals back their handling from before.
  ~EndSignals() override;
  EndSignals(const EndSignals&) = delete;
  EndSignals& operator=(const EndSignals&) = delete;

 private:
  void closeWindow();

  QWidget& m_window;
  int m_wake[2] = {-1, -1};  // the handler writes to [1], the event loop reads [0]
};

}  // namespace tavrel::app::qt
