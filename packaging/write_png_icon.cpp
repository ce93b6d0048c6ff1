// SPDX-License-Identifier: MIT
// Build tool: writes the window icon as a PNG, each pixel enlarged to a square of a whole factor,
// for installing.
// Usage: tavrel_write_png_icon <out.png> <factor>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/window/pictures.h"

namespace {

using tavrel::app::window::kPictureSide;

// Returns the picture enlarged by the factor as rows of 8-bit RGBA, not premultiplied.
std::vector<png_byte> enlarged_rgba(const tavrel::app::window::Picture& picture, int factor) {
  const std::vector<std::uint32_t> argb =
      tavrel::app::window::enlarged(picture, kPictureSide * factor);
  std::vector<png_byte> rgba;
  rgba.reserve(argb.size() * 4);
  for (const std::uint32_t pixel : argb) {
    for (const int shift : {16, 8, 0, 24}) rgba.push_back(static_cast<png_byte>(pixel >> shift));
  }
  return rgba;
}

bool write_png(const char* path, const std::vector<png_byte>& rgba, int side) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(side);
  image.height = static_cast<png_uint_32>(side);
  image.format = PNG_FORMAT_RGBA;
  return png_image_write_to_file(&image, path, 0, rgba.data(), 0, nullptr) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <out.png> <factor>\n", argv[0]);
    return 2;
  }
  const int factor = std::atoi(argv[2]);
  if (factor < 1 || factor > 64) {
    std::fprintf(stderr, "%s: the factor must lie between 1 and 64\n", argv[0]);
    return 2;
  }
  const auto rgba = enlarged_rgba(tavrel::app::window::window_icon(), factor);
  if (!write_png(argv[1], rgba, kPictureSide * factor)) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
