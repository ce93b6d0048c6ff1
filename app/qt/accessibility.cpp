// SPDX-License-Identifier: MIT
#include "app/qt/accessibility.h"

#include <QAccessibleWidget>
#include <QWidget>

#include "app/qt/hyperlinker.h"
#include "app/window/form.h"

namespace tavrel::app::qt {
namespace {

class LinkAccessible : public QAccessibleWidget {
 public:
  explicit LinkAccessible(Hyperlinker* link) : QAccessibleWidget(link, QAccessible::Link) {}
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name ? link()->text() : QAccessibleWidget::text(t);
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& action) override {
    if (action == pressAction()) emit link()->pressed();
  }

 private:
  Hyperlinker* link() const { return static_cast<Hyperlinker*>(widget()); }
};

class PanelAccessible : public QAccessibleWidget {
 public:
  explicit PanelAccessible(QWidget* panel) : QAccessibleWidget(panel, QAccessible::Client) {}
  int childCount() const override { return static_cast<int>(readable().size()); }
  QAccessibleInterface* child(int index) const override {
    const QList<QWidget*> children = readable();
    if (index < 0 || index >= children.size()) return nullptr;
    return QAccessible::queryAccessibleInterface(children[index]);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return static_cast<int>(readable().indexOf(qobject_cast<QWidget*>(child->object())));
  }

 private:
  QList<QWidget*> readable() const {
    QList<QWidget*> children = widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    children.removeIf([](const QWidget* child) {
      return child->objectName() == QString::fromUtf8(window::form::kDecimalsSymbol.name);
    });
    return children;
  }
};

QAccessibleInterface* form_accessible(const QString&, QObject* object) {
  if (auto* link = qobject_cast<Hyperlinker*>(object)) return new LinkAccessible(link);
  auto* widget = qobject_cast<QWidget*>(object);
  if (widget == nullptr ||
      widget->objectName() != QString::fromUtf8(window::form::kDecimalsPanel.name))
    return nullptr;
  return new PanelAccessible(widget);
}

}  // namespace

void install_form_accessibility() {
  QAccessible::installFactory(&form_accessible);
}

}  // namespace tavrel::app::qt
