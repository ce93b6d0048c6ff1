// SPDX-License-Identifier: MIT
// The form's face, colours and pictures as the toolkit takes them, and what stands in for the
// face where it is not installed.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <cstdint>
#include <vector>

#include "app/window/form.h"
#include "app/window/pictures.h"

namespace tavrel::app::qt {

// Maps the form's face to installed faces that hold the Chinese captions, in order of preference;
// calling it again changes nothing.
void install_font_substitutions();

// Returns the form's face at the given character height in pixels: regular, not italic, not
// underlined.
QFont control_font(int pixel_size);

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
