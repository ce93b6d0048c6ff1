// SPDX-License-Identifier: MIT
// Build tool: writes the window icon as an SVG drawing of its pixels, one rectangle for each run
// of equal pixels in a row, for installing as the scalable icon.
// Usage: tavrel_write_svg_icon <out.svg>
#include <cstdint>
#include <cstdio>

#include "app/window/pictures.h"

namespace {

using tavrel::app::window::kPictureSide;

// Writes one run of `length` pixels of colour `argb` from (x, y); transparent runs are left out.
void write_run(std::FILE* out, int x, int y, int length, std::uint32_t argb) {
  const unsigned alpha = argb >> 24;
  if (alpha == 0) return;
  std::fprintf(out, "  <rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"1\" fill=\"#%06x\"", x, y,
               length, static_cast<unsigned>(argb & 0xFFFFFFu));
  if (alpha != 0xFF) std::fprintf(out, " fill-opacity=\"%.3f\"", alpha / 255.0);
  std::fputs("/>\n", out);
}

void write_svg(std::FILE* out, const tavrel::app::window::Picture& picture) {
  std::fprintf(out,
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
               "viewBox=\"0 0 %d %d\" shape-rendering=\"crispEdges\">\n",
               kPictureSide, kPictureSide, kPictureSide, kPictureSide);
  for (int y = 0; y < kPictureSide; ++y) {
    int start = 0;
    for (int x = 1; x <= kPictureSide; ++x) {
      const std::uint32_t colour = picture[y * kPictureSide + start];
      if (x < kPictureSide && picture[y * kPictureSide + x] == colour) continue;
      write_run(out, start, y, x - start, colour);
      start = x;
    }
  }
  std::fputs("</svg>\n", out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <out.svg>\n", argv[0]);
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  write_svg(out, tavrel::app::window::window_icon());
  if (std::fclose(out) != 0) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
