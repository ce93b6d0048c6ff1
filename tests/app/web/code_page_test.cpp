// SPDX-License-Identifier: MIT
// The web page's code page, a table kept as source, writes what the Linux window's code page (the
// toolkit's GBK codec) writes, for every basic-plane character.
#include "app/web/code_page.h"

#include <gtest/gtest.h>

#include <string>

#include "app/filter/gbk_table.h"
#include "app/filter/utf8_to_gbk.h"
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
    std::string utf8;
    for (std::size_t i = 0; i < c.in.size(); ++i) {
      char32_t code = c.in[i];
      if (code >= 0xD800 && code <= 0xDBFF && i + 1 < c.in.size()) {
        code = 0x10000 + ((code - 0xD800) << 10) + (c.in[++i] - 0xDC00);
      }
      if (code < 0x80) {
        utf8.push_back(static_cast<char>(code));
      } else if (code < 0x800) {
        utf8 += {static_cast<char>(0xC0 | code >> 6), static_cast<char>(0x80 | (code & 0x3F))};
      } else if (code < 0x10000) {
        utf8 += {static_cast<char>(0xE0 | code >> 12), static_cast<char>(0x80 | (code >> 6 & 0x3F)),
                 static_cast<char>(0x80 | (code & 0x3F))};
      } else {
        utf8 +=
            {static_cast<char>(0xF0 | code >> 18), static_cast<char>(0x80 | (code >> 12 & 0x3F)),
             static_cast<char>(0x80 | (code >> 6 & 0x3F)), static_cast<char>(0x80 | (code & 0x3F))};
      }
    }
    EXPECT_EQ(filter::utf8_to_gbk(utf8, table), c.out) << c.name;
  }
}

}  // namespace
}  // namespace tavrel::app::web
