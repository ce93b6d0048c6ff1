// SPDX-License-Identifier: MIT
// The form's face, colours and pictures as the toolkit takes them, and what stands in for the
// face where it is not installed.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <cstdint>
#include <vector>

#include "app/window/form.h"
#include "app/window/pictures.h"

class QWidget;

namespace tavrel::app::qt {

// Returns the face the captions are drawn in: the first of window::kFaces that fontconfig has and
// that holds a glyph for every character of the captions, else another Simplified Chinese face
// that does, else the listed face that lacks the fewest; the form's face when none is installed.
QString chosen_face();

// Maps the form's face to the chosen face, then to the rest of window::kFaces; returns the
// chosen face. Calling it again changes nothing.
QString install_font_substitutions();

// Returns the form's face at the given character height in pixels: regular, not italic, not
// underlined.
QFont control_font(int pixel_size);

// Fits the captions of the window's controls (found by their form names) to the face their fonts
// resolve to, by window::fit_captions: a control whose caption is too wide grows into the room on
// its right, or the controls' font (or the link's) steps down; a character the face has no glyph
// for shows in its full-width form where the face has that one.
void fit_captions_to_face(QWidget& window);

// Returns one of the form's colours.
inline QColor form_colour(window::Colour colour) {
  return QColor(window::red(colour), window::green(colour), window::blue(colour));
}

// Returns the picture as an image of 16 x 16 pixels times a whole factor, 32 bits with alpha;
// each pixel of the picture becomes a square of factor x factor pixels.
inline QImage picture_image(const window::Picture& picture, int factor = 1) {
  // The pixels are already the format's: 0xAARRGGBB, row by row.
  const int side = window::kPictureSide * factor;
  const std::vector<std::uint32_t> pixels = window::enlarged(picture, side);
  return QImage(reinterpret_cast<const uchar*>(pixels.data()), side, side, QImage::Format_ARGB32)
      .copy();
}

}  // namespace tavrel::app::qt
