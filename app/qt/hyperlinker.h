// SPDX-License-Identifier: MIT
// The about link: a caption that changes colour under the mouse and opens nothing.
#pragma once

#include <QLabel>

#include "app/window/form.h"

namespace tavrel::app::qt {

class Hyperlinker : public QLabel {
  Q_OBJECT

 public:
  Hyperlinker(const QString& caption, QWidget* parent);

 signals:
  // Raised when the left mouse button is pressed on the link, before the link handles it.
  void pressed();

 protected:
  // A double-click reaches the link as its second press (QWidget's mouseDoubleClickEvent).
  void mousePressEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void setCaptionColour(window::Colour colour);
};

}  // namespace tavrel::app::qt
