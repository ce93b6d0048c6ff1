// SPDX-License-Identifier: MIT
#include "app/core/gbk_code_page.h"

#include <cstdint>

namespace tavrel::app::core {
namespace {

constexpr std::uint16_t kCodePoints[] = {
#include "app/core/gbk_code_points.inc"
};
// The table has one entry for each code from 0x80 to 0xFFFF, so the index c - 0x80 is always in
// range.
static_assert(sizeof kCodePoints / sizeof kCodePoints[0] == 0x10000 - 0x80);

}  // namespace

std::string GbkCodePage::encode(char16_t c) {
  if (c < 0x80) return std::string(1, static_cast<char>(c));
  const std::uint16_t bytes = kCodePoints[c - 0x80];
  if (bytes == 0) return {};
  if (bytes < 0x100) return std::string(1, static_cast<char>(bytes));
  // A two-byte entry gives its high byte first: 0xB0A1 gives the bytes 0xB0 and 0xA1.
  return {static_cast<char>(bytes >> 8), static_cast<char>(bytes & 0xFF)};
}

}  // namespace tavrel::app::core
