// SPDX-License-Identifier: MIT
// The window's pictures as the toolkit draws them.
#pragma once

#include <QImage>

#include "app/window/pictures.h"

namespace tavrel::app::qt {

// Returns the picture as an image of 16 x 16 pixels times a whole factor, 32 bits with alpha;
// each pixel of the picture becomes a square of factor x factor pixels.
inline QImage picture_image(const window::Picture& picture, int factor = 1) {
  QImage image(window::kPictureSide, window::kPictureSide, QImage::Format_ARGB32);
  for (int y = 0; y < window::kPictureSide; ++y) {
    for (int x = 0; x < window::kPictureSide; ++x)
      image.setPixel(x, y, picture[y * window::kPictureSide + x]);
  }
  if (factor == 1) return image;
  return image.scaled(image.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

}  // namespace tavrel::app::qt
