// SPDX-License-Identifier: MIT
// The two pictures of the window, drawn in code: 16 x 16 pixels, 32 bits with alpha.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace tavrel::app::window {

inline constexpr int kPictureSide = 16;

// Pixels row by row from the top, each 0xAARRGGBB (not premultiplied); 0 is transparent.
using Picture = std::array<std::uint32_t, kPictureSide * kPictureSide>;

// Returns the picture drawn on side x side pixels (side at least 1), 0xAARRGGBB row by row from
// the top, each pixel the nearest of the picture's: for a side of 16 times a whole factor, each
// pixel of the picture becomes a square of factor x factor pixels.
std::vector<std::uint32_t> enlarged(const Picture& picture, int side);

// Returns the window icon: a small dark panel with coloured keys.
Picture window_icon();

// Returns the decimal places symbol: an arrow pointing left with ".0" and ".00".
Picture decimals_symbol();

}  // namespace tavrel::app::window
