// SPDX-License-Identifier: MIT
// write_icon OUT.ico: writes the programs' icon for Windows from the window icon, built and run on
// the build machine. The icon holds the picture at 16, 20, 24, 32, 40, 48, 64 and 256 pixels,
// 32 bits with alpha; the 256-pixel image as PNG, the others as bitmaps.
// Scaling keeps the picture crisp: each pixel becomes a square of the largest whole number of
// pixels that fits (nearest neighbour), and a size that is not a multiple of 16 leaves an even,
// transparent margin around it (20: 16 + 2 each side, 24: 16 + 4, 40: 32 + 4).
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/window/pictures.h"

namespace {

using tavrel::app::window::kPictureSide;
using tavrel::app::window::Picture;
using Bytes = std::vector<std::uint8_t>;

constexpr int kSizes[] = {16, 20, 24, 32, 40, 48, 64, 256};
constexpr int kPngFrom = 256;

// An image of side × side pixels, 0xAARRGGBB row by row from the top.
struct Image {
  int side;
  std::vector<std::uint32_t> pixels;
};

Image scaled(const Picture& picture, int side) {
  const int inner = side / kPictureSide * kPictureSide;
  const int margin = (side - inner) / 2;
  const std::vector<std::uint32_t> drawn = tavrel::app::window::enlarged(picture, inner);
  Image image{side, std::vector<std::uint32_t>(static_cast<std::size_t>(side) * side, 0)};
  for (int y = 0; y < inner; ++y) {
    std::copy_n(drawn.begin() + static_cast<std::ptrdiff_t>(y) * inner, inner,
                image.pixels.begin() + static_cast<std::ptrdiff_t>(y + margin) * side + margin);
  }
  return image;
}

void put16(Bytes& out, std::uint32_t value) {
  out.push_back(value & 0xFF);
  out.push_back(value >> 8 & 0xFF);
}

void put32(Bytes& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

void put32_big_endian(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(value >> shift & 0xFF);
}

// A bitmap image of the icon: the header with twice the height, the colours from the bottom row
// up (blue, green, red, alpha), then the mask of transparent pixels, each row padded to 4 bytes.
Bytes bitmap(const Image& image) {
  const int side = image.side;
  const int mask_stride = (side + 31) / 32 * 4;
  Bytes out;
  put32(out, 40);
  put32(out, side);
  put32(out, 2 * side);
  put16(out, 1);
  put16(out, 32);
  put32(out, 0);
  put32(out, static_cast<std::uint32_t>(side * side * 4 + mask_stride * side));
  for (int i = 0; i < 4; ++i) put32(out, 0);
  for (int y = side - 1; y >= 0; --y) {
    for (int x = 0; x < side; ++x) put32(out, image.pixels[static_cast<std::size_t>(y) * side + x]);
  }
  for (int y = side - 1; y >= 0; --y) {
    Bytes row(static_cast<std::size_t>(mask_stride), 0);
    for (int x = 0; x < side; ++x) {
      if ((image.pixels[static_cast<std::size_t>(y) * side + x] >> 24) == 0) {
        row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

void put_chunk(Bytes& out, const char* type, const Bytes& data) {
  put32_big_endian(out, static_cast<std::uint32_t>(data.size()));
  Bytes body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  put32_big_endian(out, static_cast<std::uint32_t>(crc32(0, body.data(), body.size())));
}

// A PNG image: 8 bits per channel, red, green, blue and alpha, no filter.
Bytes png(const Image& image) {
  const int side = image.side;
  Bytes raw;
  for (int y = 0; y < side; ++y) {
    raw.push_back(0);
    for (int x = 0; x < side; ++x) {
      const std::uint32_t pixel = image.pixels[static_cast<std::size_t>(y) * side + x];
      for (int shift : {16, 8, 0, 24}) raw.push_back(pixel >> shift & 0xFF);
    }
  }
  uLongf packed_size = compressBound(raw.size());
  Bytes packed(packed_size);
  if (compress2(packed.data(), &packed_size, raw.data(), raw.size(), 9) != Z_OK) return {};
  packed.resize(packed_size);

  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  put32_big_endian(header, side);
  put32_big_endian(header, side);
  header.insert(header.end(), {8, 6, 0, 0, 0});
  put_chunk(out, "IHDR", header);
  put_chunk(out, "IDAT", packed);
  put_chunk(out, "IEND", {});
  return out;
}

Bytes icon_file(const Picture& picture) {
  std::vector<Bytes> images;
  for (int side : kSizes) {
    const Image image = scaled(picture, side);
    images.push_back(side >= kPngFrom ? png(image) : bitmap(image));
  }
  Bytes out;
  put16(out, 0);
  put16(out, 1);
  put16(out, static_cast<std::uint32_t>(images.size()));
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    out.push_back(kSizes[i] >= 256 ? 0 : kSizes[i]);
    out.push_back(kSizes[i] >= 256 ? 0 : kSizes[i]);
    out.push_back(0);
    out.push_back(0);
    put16(out, 1);
    put16(out, 32);
    put32(out, static_cast<std::uint32_t>(images[i].size()));
    put32(out, offset);
    offset += static_cast<std::uint32_t>(images[i].size());
  }
  for (const Bytes& image : images) out.insert(out.end(), image.begin(), image.end());
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: write_icon OUT.ico\n", stderr);
    return 2;
  }
  const Bytes icon = icon_file(tavrel::app::window::window_icon());
  std::ofstream file(argv[1], std::ios::binary);
  file.write(reinterpret_cast<const char*>(icon.data()), static_cast<std::streamsize>(icon.size()));
  if (!file.flush()) {
    std::fprintf(stderr, "write_icon: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
