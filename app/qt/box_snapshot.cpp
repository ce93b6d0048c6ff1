// SPDX-License-Identifier: MIT
#include "app/qt/box_snapshot.h"

#include <QString>
#include <QTextDocument>
#include <string>
#include <utility>

namespace tavrel::app::qt {
namespace {

// The document's characters as it stores them: blocks end with U+2029, and a block may hold
// line separators U+2028 (Shift+Return) and the frame marks U+FDD0 and U+FDD1; each of these is
// a line break of the text as the box shows it. Every other character stays, the no-break space
// included.
class RawTextSnapshot : public keep::TextSnapshot {
 public:
  explicit RawTextSnapshot(QString raw) : m_raw(std::move(raw)) {}

  std::string utf8() const override {
    QString text = m_raw;
    char16_t* const begin = reinterpret_cast<char16_t*>(text.data());  // a copy of its own
    for (char16_t* c = begin; c != begin + text.size(); ++c) {
      if (*c == u'\u2029' || *c == u'\u2028' || *c == u'\uFDD0' || *c == u'\uFDD1') *c = u'\n';
    }
    return text.toStdString();
  }

  bool empty() const override { return m_raw.isEmpty(); }

 private:
  const QString m_raw;
};

}  // namespace

std::shared_ptr<const keep::TextSnapshot> box_snapshot(const QTextDocument& document) {
  return std::make_shared<RawTextSnapshot>(document.toRawText());
}

}  // namespace tavrel::app::qt
