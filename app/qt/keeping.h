// SPDX-License-Identifier: MIT
// The window's document kept between runs: restored once the window is on the screen, so that a
// large kept text never holds its appearance back, and kept on the session manager's requests
// and when the application quits (the window keeps it itself when it closes).
#pragma once

#include <QObject>

namespace tavrel::app::keep {
class FolderStore;
}

namespace tavrel::app::qt {

class MainWindow;

class DocumentKeeping : public QObject {
  Q_OBJECT

 public:
  // Keeps `window`'s document in `store` (null: nothing is kept), which must outlive the window;
  // the keeping is a child of the window. Once the window has been painted (or a second has
  // passed), the store's document goes into its boxes and keeping begins.
  DocumentKeeping(MainWindow& window, keep::FolderStore* store);

 signals:
  // The kept document, if any, is in the boxes with its results, and keeping has begun.
  void ready();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void startSoon();
  void start();

  MainWindow& m_window;
  keep::FolderStore* m_store;
  bool m_starting = false;
};

}  // namespace tavrel::app::qt
