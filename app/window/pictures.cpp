// SPDX-License-Identifier: MIT
#include "app/window/pictures.h"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace tavrel::app::window {
namespace {

using PixelRows = std::array<std::string_view, kPictureSide>;
using Colour = std::pair<char, std::uint32_t>;

// Packs the channels into 0xAARRGGBB with alpha always 0xFF, so every painted pixel is opaque. For
// example, rgb(0x2b, 0x34, 0x40) gives 0xFF2B3440. Each channel must stay below 0x100, or it
// spills into the channel above it.
constexpr std::uint32_t rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return 0xFF000000u | r << 16 | g << 8 | b;
}

// Paints one pixel per character; '.' and any character without a colour stay transparent.
Picture paint(const PixelRows& rows, std::initializer_list<Colour> colours) {
  // Value-initialised, so every pixel starts at 0, which is transparent.
  Picture picture{};
  for (int y = 0; y < kPictureSide; ++y) {
    // A row shorter than the side leaves its remaining pixels transparent, and characters past the
    // side are never read.
    for (int x = 0; x < kPictureSide && x < static_cast<int>(rows[y].size()); ++x) {
      // Every colour in the list is tested, so if a character is listed twice, the later colour
      // wins.
      for (const Colour& colour : colours) {
        // Row-major index: pixel x=3, y=2 lands at 2*16+3 = 35.
        if (rows[y][x] == colour.first) picture[y * kPictureSide + x] = colour.second;
      }
    }
  }
  return picture;
}

// '#' panel, 'd' display, 'k' digit keys, 'o' operator keys, 'e' the equals key.
constexpr PixelRows kIconRows = {
    "................",  //
    "..############..",  //
    ".#dddddddddddd#.",  //
    ".#dddddddd#d#d#.",  //
    ".#dddddddddddd#.",  //
    ".##############.",  //
    ".#kk#kk#kk#oo##.",  //
    ".#kk#kk#kk#oo##.",  //
    ".##############.",  //
    ".#kk#kk#kk#oo##.",  //
    ".#kk#kk#kk#oo##.",  //
    ".##############.",  //
    ".#kk#kk#kk#ee##.",  //
    ".#kk#kk#kk#ee##.",  //
    "..############..",  //
    "................",  //
};

// 'a' the arrow, 'k' the points and zeros.
constexpr PixelRows kDecimalsRows = {
    "................",  //
    "................",  //
    "..a.....kkk.....",  //
    ".aa.....k.k.....",  //
    "aaaaa...k.k.....",  //
    ".aa.....k.k.....",  //
    "..a...k.kkk.....",  //
    "................",  //
    "................",  //
    "........kkk.kkk.",  //
    "........k.k.k.k.",  //
    "........k.k.k.k.",  //
    "........k.k.k.k.",  //
    "......k.kkk.kkk.",  //
    "................",  //
    "................",  //
};

}  // namespace

Picture window_icon() {
  return paint(kIconRows, {{'#', rgb(0x2b, 0x34, 0x40)},
                           {'d', rgb(0xb8, 0xe0, 0xb0)},
                           {'k', rgb(0xd4, 0xd8, 0xde)},
                           {'o', rgb(0xf0, 0x8c, 0x28)},
                           {'e', rgb(0x3c, 0x8c, 0xe6)}});
}

Picture decimals_symbol() {
  // Only 'a' and 'k' get colours, so the '.' gaps between the digits stay transparent.
  return paint(kDecimalsRows, {{'a', rgb(0x1e, 0x64, 0xc8)}, {'k', rgb(0x20, 0x20, 0x20)}});
}

std::vector<std::uint32_t> enlarged(const Picture& picture, int side) {
  std::vector<std::uint32_t> pixels;
  pixels.reserve(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
  for (int y = 0; y < side; ++y) {
    // Nearest-neighbour by integer division. For side 48, output rows 0 to 2 all read source row
    // 0, and row 47 reads 47*16/48 = 15, so the index never reaches 16. Below 16, some source rows
    // are skipped.
    const int row = y * kPictureSide / side;
    for (int x = 0; x < side; ++x)
      pixels.push_back(picture[row * kPictureSide + x * kPictureSide / side]);
  }
  return pixels;
}

}  // namespace tavrel::app::window
