// SPDX-License-Identifier: MIT
#include "app/qt/look.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLabel>
#include <QRawFont>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/window/caption_fit.h"
#include "app/window/faces.h"

namespace tavrel::app::qt {
namespace {

// Returns the face itself, without what fontconfig would put in its place or merge into it.
QRawFont raw_face(const QString& family) {
  // The raw font is taken at the form's text height, so a face that resolves only at some sizes is
  // judged at the size the captions use.
  QFont font(family);
  font.setPixelSize(window::kTextHeight);
  font.setStyleStrategy(QFont::NoFontMerging);
  return QRawFont::fromFont(font);
}

// How many of the captions' characters the face has no glyph for; nothing when it is not
// installed (fontconfig would answer with another face).
std::optional<std::size_t> missing_glyphs(const QString& family) {
  // A face fontconfig lacks would be answered by another face, so it is not counted at all rather
  // than counted as lacking nothing.
  if (!QFontDatabase::hasFamily(family)) return std::nullopt;
  const QRawFont raw = raw_face(family);
  // A raw font of another family means a substitute came back; its glyphs would say nothing about
  // the face asked for.
  if (!raw.isValid() || raw.familyName().compare(family, Qt::CaseInsensitive) != 0) {
    return std::nullopt;
  }
  const std::u32string characters = window::caption_characters();
  // Counts each character of caption_characters that the raw face cannot draw: if it holds 40
  // characters and the face lacks 3 of them, the answer is 3.
  return static_cast<std::size_t>(
      std::count_if(characters.begin(), characters.end(),
                    [&raw](char32_t c) { return !raw.supportsCharacter(c); }));
}

// Returns the caption as the font shows it: full-width forms for the glyphs it lacks.
QString shown_caption(const window::Control& control, const QFont& font) {
  // Merging is turned off so that supportsCharacter answers for the resolved face alone, and
  // window::shown_caption swaps in a full-width form only where that face truly lacks the glyph.
  QFont unmerged(font);
  unmerged.setStyleStrategy(QFont::NoFontMerging);
  const QRawFont raw = QRawFont::fromFont(unmerged);
  return QString::fromStdString(
      window::shown_caption(control.text, [&raw](char32_t c) { return raw.supportsCharacter(c); }));
}

// Returns the width a control needs for its caption in the font: the text's, and a button's
// frame and margins as the style draws them.
int needed_width(const QWidget& widget, const QString& caption, const QFont& font) {
  // Rounded up, so a fractional advance such as 52.3 needs 53 pixels and the caption is never
  // clipped.
  const auto text_width =
      static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(caption)));
  if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = caption;
    // The style adds the button's bevel and margins around a text box of this size; its height is
    // rounded up as the width is.
    const QSize text_size(text_width, static_cast<int>(std::ceil(QFontMetricsF(font).height())));
    return button->style()
        ->sizeFromContents(QStyle::CT_PushButton, &option, text_size, button)
        .width();
  }
  if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
    // Margin and frame lie on both sides: text 53, margin 2 and frame 1 need 59.
    return text_width + 2 * label->margin() + 2 * label->frameWidth();
  }
  return text_width;
}

void set_caption(QWidget& widget, const QString& caption) {
  // A widget that is neither a button nor a label keeps its caption.
  if (auto* button = qobject_cast<QAbstractButton*>(&widget)) button->setText(caption);
  if (auto* label = qobject_cast<QLabel*>(&widget)) label->setText(caption);
}

}  // namespace

QString chosen_face() {
  const QStringList listed = [] {
    QStringList faces;
    for (const char* face : window::kFaces) faces.append(QString::fromUtf8(face));
    return faces;
  }();
  std::vector<std::string> others;
  // Listed faces are left out here, so none is tried twice.
  for (const QString& family : QFontDatabase::families(QFontDatabase::SimplifiedChinese)) {
    if (!listed.contains(family, Qt::CaseInsensitive)) others.push_back(family.toStdString());
  }
  const std::optional<std::string> chosen = window::choose_face(
      [](std::string_view face) {
        return missing_glyphs(QString::fromUtf8(face.data(), static_cast<qsizetype>(face.size())));
      },
      window::kFaces, others);
  // With no face installed, the form's own face name stands.
  return QString::fromStdString(chosen.value_or(window::kFace));
}

QString install_font_substitutions() {
  const QString form_face = QString::fromUtf8(window::kFace);
  const QString chosen = chosen_face();
  QStringList substitutes{chosen};
  for (const char* face : window::kFaces) {
    const QString family = QString::fromUtf8(face);
    if (family != form_face && family.compare(chosen, Qt::CaseInsensitive) != 0) {
      substitutes.append(family);
    }
  }
  // Cleared first, so a second call replaces the list instead of adding to it.
  QFont::removeSubstitutions(form_face);
  // Example: kFaces A, B, C with A the form's face and B chosen maps A to B, then C.
  if (chosen != form_face) QFont::insertSubstitutions(form_face, substitutes);
  return chosen;
}

QFont control_font(int pixel_size) {
  QFont font(QString::fromUtf8(window::kFace));
  font.setPixelSize(pixel_size);
  font.setWeight(QFont::Normal);
  font.setItalic(false);
  font.setUnderline(false);
  font.setStyleStrategy(QFont::PreferQuality);
  return font;
}

void fit_captions_to_face(QWidget& window) {
  const auto widget_of = [&window](const window::Control& control) {
    return window.findChild<QWidget*>(QString::fromUtf8(control.name));
  };
  const auto font_at = [&](const window::Control& control, int height) {
    QFont font = widget_of(control)->font();
    font.setPixelSize(height);
    return font;
  };
  // Qt lays out in device-independent pixels: the form's own, at any scaling.
  const window::FittedForm fitted =
      window::fit_captions([&](const window::Control& control, int height) {
        const QFont font = font_at(control, height);
        return needed_width(*widget_of(control), shown_caption(control, font), font);
      });
  // The window's font reaches each child that sets none of its own, so it is set only when the
  // height has changed.
  if (fitted.text_height != window.font().pixelSize()) {
    window.setFont(control_font(fitted.text_height));
  }
  for (const window::Control* control : window::form::kControls) {
    QWidget* widget = widget_of(*control);
    // A control with no caption, such as a picture box, keeps its place and font.
    if (widget == nullptr || *control->text == '\0') continue;
    if (control == &window::form::kLink) {
      // The link has a font of its own that does not follow the window's, so it takes its fitted
      // height here.
      widget->setFont(control_font(fitted.link_text_height));
    }
    const window::Rect& rect = fitted.rect(*control);
    widget->setGeometry(rect.left, rect.top, rect.width, rect.height);
    // Set after the font, so the glyphs are checked against the font the widget now draws in.
    set_caption(*widget, shown_caption(*control, widget->font()));
  }
}

}  // namespace tavrel::app::qt
