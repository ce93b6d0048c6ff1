// SPDX-License-Identifier: MIT
#include "app/qt/accessibility.h"

#include <QAccessibleWidget>
#include <QLabel>

#include "app/qt/hyperlinker.h"
#include "app/window/form.h"

namespace tavrel::app::qt {
namespace {

// Presents a Hyperlinker to assistive tools as a link whose one action, press, emits the link's
// pressed signal.
class LinkAccessible : public QAccessibleWidget {
 public:
  explicit LinkAccessible(Hyperlinker* link)
      : QAccessibleWidget(link, QAccessible::Link), m_link(link) {}
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& action) override {
    if (action == pressAction()) emit m_link->pressed();
  }

 private:
  Hyperlinker* m_link;
};

// The picture boxes read as containers without a name, which a screen reader passes by.
QAccessibleInterface* form_accessible(const QString&, QObject* object) {
  // Links are matched first; any other object falls to the box check, where a non-label gets an
  // empty name and so no interface of its own.
  if (auto* link = qobject_cast<Hyperlinker*>(object)) return new LinkAccessible(link);
  auto* box = qobject_cast<QLabel*>(object);
  const QByteArray name = box != nullptr ? box->objectName().toUtf8() : QByteArray();
  // Only the two picture boxes named by the form get the nameless container role; returning null
  // leaves every other object to the toolkit's other factories.
  if (name != window::form::kDecimalsPanel.name && name != window::form::kDecimalsSymbol.name)
    return nullptr;
  return new QAccessibleWidget(box, QAccessible::Client);
}

}  // namespace

void install_form_accessibility() {
  QAccessible::installFactory(&form_accessible);
}

}  // namespace tavrel::app::qt
