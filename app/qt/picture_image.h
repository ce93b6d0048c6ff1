// SPDX-License-Identifier: MIT
// The window's pictures as the toolkit draws them.
#pragma once

#include <QImage>

#include "app/window/pictures.h"

namespace tavrel::app::qt {

// Returns the picture as a 16 x 16 image, 32 bits with alpha.
inline QImage picture_image(const window::Picture& picture) {
  QImage image(window::kPictureSide, window::kPictureSide, QImage::Format_ARGB32);
  for (int y = 0; y < window::kPictureSide; ++y) {
    for (int x = 0; x < window::kPictureSide; ++x)
      image.setPixel(x, y, picture[y * window::kPictureSide + x]);
  }
  return image;
}

}  // namespace tavrel::app::qt
