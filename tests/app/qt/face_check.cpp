// SPDX-License-Identifier: MIT
// The window in whatever faces fontconfig gives it (faces_test.sh gives one face at a time): the
// face it draws in is the expected one (TAVREL_EXPECTED_FACE, when set), every caption fits its
// control, every character shown has a glyph in that face, and a caption shows the form's text
// (a full-width form standing for a half-width character the face lacks). Writes a line a
// caption: "caption <name> face <face> missing <n> width <needed> of <width> height <pixels>".
#include <QAbstractButton>
#include <QLabel>
#include <QRawFont>
#include <QTest>
#include <cmath>

#include "app/qt/look.h"
#include "app/qt/main_window.h"
#include "app/window/form.h"

namespace form = tavrel::app::window::form;

namespace {

QString caption_of(const QWidget& widget) {
  if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) return button->text();
  if (const auto* label = qobject_cast<const QLabel*>(&widget)) return label->text();
  return {};
}

// Returns the text with the full-width forms U+FF01..U+FF5E written as U+0021..U+007E.
QString half_width(const QString& text) {
  QString folded;
  for (QChar c : text) {
    folded.append(c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E ? QChar(c.unicode() - 0xFEE0) : c);
  }
  return folded;
}

}  // namespace

class FaceCheck : public QObject {
  Q_OBJECT

 private slots:
  void captionsFitAndShow() {
    tavrel::app::qt::MainWindow window;
    window.show();
    const QString expected = qEnvironmentVariable("TAVREL_EXPECTED_FACE");
    for (const tavrel::app::window::Control* control : form::kControls) {
      if (*control->text == '\0') continue;
      const auto* widget = window.findChild<QWidget*>(QString::fromUtf8(control->name));
      QVERIFY(widget != nullptr);
      QFont font = widget->font();
      font.setStyleStrategy(QFont::NoFontMerging);
      const QRawFont raw = QRawFont::fromFont(font);
      const QString caption = caption_of(*widget);
      int missing = 0;
      for (const char32_t code : caption.toUcs4()) missing += raw.supportsCharacter(code) ? 0 : 1;
      const auto needed =
          static_cast<int>(std::ceil(QFontMetricsF(widget->font()).horizontalAdvance(caption)));
      qInfo("caption %s face %s missing %d width %d of %d height %d", control->name,
            qPrintable(raw.familyName()), missing, needed, widget->width(), font.pixelSize());
      if (!expected.isEmpty()) QCOMPARE(raw.familyName(), expected);
      QCOMPARE(missing, 0);
      QVERIFY2(needed <= widget->width(), control->name);
      QCOMPARE(half_width(caption), half_width(QString::fromUtf8(control->text)));
    }
  }
};

QTEST_MAIN(FaceCheck)
#include "face_check.moc"
