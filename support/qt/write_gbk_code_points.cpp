// SPDX-License-Identifier: MIT
// Writes app/core/gbk_code_points.inc: what the Linux window's code page (the toolkit's GBK codec)
// writes for every basic-plane character from U+0080, for tavrel-cli on Linux, which links no
// toolkit, and for the web page, whose browser's own GBK decoder differs from it on 267
// characters. Run once when the toolkit's codec changes; a test holds the kept table to the codec.
// Usage: tavrel_write_gbk_code_points OUT.inc
#include <cstdio>
#include <string>

#include "app/qt/code_page.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT.inc\n", argv[0]);
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  tavrel::app::qt::SystemCodePage code_page;
  std::fputs(
      "// SPDX-License-Identifier: MIT\n"
      "// Written by tavrel_write_gbk_code_points from the toolkit's GBK codec: for each "
      "code point\n// from U+0080 to U+FFFF, its GBK bytes (two: first << 8 | second; "
      "one: the byte; none: 0).\n// Surrogates, which never reach the table, are 0x3F.\n",
      out);
  for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
    unsigned value = 0x3F;
    if (c < 0xD800 || c > 0xDFFF) {
      const std::string bytes = code_page.encode(static_cast<char16_t>(c));
      value = 0;
      for (const char b : bytes) value = value << 8 | static_cast<unsigned char>(b);
    }
    std::fprintf(out, "0x%04X,%s", value, (c - 0x80) % 12 == 11 ? "\n" : " ");
  }
  std::fputs("\n", out);
  return std::fclose(out) == 0 ? 0 : 1;
}
