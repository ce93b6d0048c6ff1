// SPDX-License-Identifier: MIT
// The web page's code page, a table kept as source, writes what the Linux window's code page (the
// toolkit's GBK codec) writes, for every basic-plane character.
#include "app/web/code_page.h"

#include <gtest/gtest.h>

#include <string>

#include "app/filter/gbk_table.h"
#include "app/filter/utf16_to_gbk.h"
#include "app/qt/code_page.h"
#include "support/code_page_cases.h"

namespace tavrel::app::web {
namespace {

TEST(PageCodePage, AgreesWithTheToolkitsCodecOnEveryCharacter) {
  PageCodePage page;
  qt::SystemCodePage toolkit;
  int differing = 0;
  for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const auto unit = static_cast<char16_t>(c);
    if (page.encode(unit) != toolkit.encode(unit) && ++differing <= 5) {
      ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c);
    }
  }
  EXPECT_EQ(differing, 0);
}

TEST(PageCodePage, WritesWhatEveryCodePageWrites) {
  PageCodePage page;
  filter::GbkTable table(page);
  for (const support::CodePageCase& c : support::kCodePageCases) {
    std::string utf16le;
    for (const char16_t unit : c.in) {
      utf16le += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    }
    filter::Utf16ToGbkStream stream(table, false);
    EXPECT_EQ(stream.convert(utf16le) + stream.finish(), c.out) << c.name;
  }
}

}  // namespace
}  // namespace tavrel::app::web
