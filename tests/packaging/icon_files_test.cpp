// SPDX-License-Identifier: MIT
// The icon files the build writes: each PNG, read back, is the window icon's pixels enlarged to
// squares; the scalable icon, painted back rectangle by rectangle, gives the same pixels, and no
// rectangle overlaps another.
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/window/pictures.h"

namespace {

using tavrel::app::window::kPictureSide;
using tavrel::app::window::Picture;

// If the file cannot be opened, nothing is inserted and the result is empty, so the viewBox check
// below fails.
std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each factor writes to the same temporary path. libpng's simplified API reads the file back, and
// every output pixel is checked against the window icon.
TEST(IconFiles, PngEnlargesTheWindowIconsPixels) {
  const Picture icon = tavrel::app::window::window_icon();
  for (const int factor : {1, 3, 16}) {
    const std::string path = ::testing::TempDir() + "tavrel-icon.png";
    // The path is single-quoted for the shell. The command gets the output path and the
    // enlargement factor.
    const std::string command =
        std::string(TAVREL_WRITE_PNG_ICON) + " '" + path + "' " + std::to_string(factor);
    ASSERT_EQ(std::system(command.c_str()), 0);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0) << image.message;
    // Asking for PNG_FORMAT_RGBA makes libpng convert whatever the file stores into 4 bytes per
    // pixel in R, G, B, A order, which the indexing below depends on.
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> rgba(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr), 0) << image.message;
    // The file is removed right after reading, before the checks that can end the test.
    std::remove(path.c_str());
    const int side = kPictureSide * factor;
    ASSERT_EQ(image.width, static_cast<png_uint_32>(side));
    ASSERT_EQ(image.height, static_cast<png_uint_32>(side));
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        // Pixels are stored row by row, 4 bytes each. The size_t cast keeps the index from being
        // computed in int.
        const png_byte* p = &rgba[(static_cast<std::size_t>(y) * side + x) * 4];
        // Rebuilds ARGB with alpha in the top byte to match Picture entries. R=0x12, G=0x34,
        // B=0x56, A=0xFF gives 0xFF123456.
        const std::uint32_t argb =
            std::uint32_t{p[3]} << 24 | std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
        // Integer division maps each output pixel to its source pixel. At factor 3, pixel (7,4)
        // comes from column 2, row 1.
        ASSERT_EQ(argb, icon[y / factor * kPictureSide + x / factor])
            << "factor " << factor << ", pixel " << x << "," << y;
      }
    }
  }
}

TEST(IconFiles, ScalableIconPaintsTheWindowIconsPixels) {
  const std::string path = ::testing::TempDir() + "tavrel-scalable-icon.svg";
  const std::string command = std::string(TAVREL_WRITE_SVG_ICON) + " '" + path + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string svg = read_file(path);
  std::remove(path.c_str());
  ASSERT_NE(svg.find("viewBox=\"0 0 16 16\""), std::string::npos) << svg;

  Picture painted{};
  std::array<int, kPictureSide * kPictureSide> layers{};
  // Matches only height-1 rectangles with attributes in this exact order and a six-digit lowercase
  // fill. Any other form is missed here and caught by the element count below.
  const std::regex rect(
      R"re(<rect x="(\d+)" y="(\d+)" width="(\d+)" height="1" fill="#([0-9a-f]{6})"/>)re");
  int rects = 0;
  for (std::sregex_iterator it(svg.begin(), svg.end(), rect), end; it != end; ++it) {
    const int x = std::stoi((*it)[1]);
    const int y = std::stoi((*it)[2]);
    const int width = std::stoi((*it)[3]);
    const auto rgb = static_cast<std::uint32_t>(std::stoul((*it)[4], nullptr, 16));
    // The rectangle is bounds-checked before it writes into the arrays.
    ASSERT_TRUE(y < kPictureSide && width >= 1 && x + width <= kPictureSide) << it->str();
    for (int i = x; i < x + width; ++i) {
      // The fill gives only RGB, so alpha is set to FF: every painted pixel is opaque, and any
      // pixel left unpainted stays 0.
      painted[y * kPictureSide + i] = 0xFF000000u | rgb;
      // Counts the rectangles covering each pixel; a count above one means two rectangles overlap.
      ++layers[y * kPictureSide + i];
    }
    ++rects;
  }
  // Every element is one of the rectangles read above: the icon has no half-transparent pixel.
  std::size_t elements = 0;
  // Counts every "<rect" in the text. A rectangle the regex skipped, such as one with an opacity
  // attribute, makes this count larger than rects.
  for (std::size_t at = svg.find("<rect"); at != std::string::npos; at = svg.find("<rect", at + 1))
    ++elements;
  EXPECT_EQ(elements, static_cast<std::size_t>(rects));

  const Picture icon = tavrel::app::window::window_icon();
  for (int i = 0; i < kPictureSide * kPictureSide; ++i) {
    EXPECT_EQ(painted[i], icon[i]) << "pixel " << i % kPictureSide << "," << i / kPictureSide;
    EXPECT_LE(layers[i], 1) << "pixel " << i % kPictureSide << "," << i / kPictureSide;
  }
}

}  // namespace
