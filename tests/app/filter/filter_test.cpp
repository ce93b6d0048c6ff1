// SPDX-License-Identifier: MIT
#include "app/filter/filter.h"

#include <gtest/gtest.h>

#include <string>

#include "app/core/gbk_code_page.h"
#include "app/filter/gbk_table.h"
#include "app/filter/utf16_to_gbk.h"
#include "support/code_page_cases.h"
#include "tests/app/filter/filter_cases.h"

namespace tavrel::app::filter {
namespace {

TEST(Filter, GivesTheSameLinesHoweverTheInputIsCut) {
  core::GbkCodePage code_page;
  testing::expect_filter_rows(code_page);
}

TEST(Filter, ReadsEachInputInTheEncodingItNames) {
  core::GbkCodePage code_page;
  testing::expect_each_input_on_its_own(code_page);
}

TEST(Filter, GivesOnWorkersWhatOneThreadGives) {
  core::GbkCodePage code_page;
  testing::expect_workers_agree(code_page);
}

// The GBK table converts as every platform's code page does (the toolkit's codec is held to the
// table character by character in tests/app/qt/code_page_test.cpp).
TEST(Filter, ConvertsWithTheGbkTableAsEveryCodePageDoes) {
  core::GbkCodePage code_page;
  GbkTable table(code_page);
  for (const support::CodePageCase& c : support::kCodePageCases) {
    std::string utf16le;
    for (const char16_t unit : c.in) {
      utf16le += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    }
    Utf16ToGbkStream stream(table, false);
    EXPECT_EQ(stream.convert(utf16le) + stream.finish(), c.out) << c.name;
  }
}

// Writes 一 (U+4E00) as a lead byte alone and 丁 (U+4E01) as one before an LF, which the
// conversion takes as "?": the input's line breaks stay where they are on every thread.
class LooseCodePage : public core::CodePage {
 public:
  std::string encode(char16_t c) override {
    return c == u'\u4E00' ? "\x81" : c == u'\u4E01' ? "\x81\n" : "\xB0\xA1";
  }
};

TEST(Filter, GivesOnWorkersWhatOneThreadGivesWhateverTheCodePageWrites) {
  LooseCodePage code_page;
  testing::expect_workers_agree(code_page);
}

}  // namespace
}  // namespace tavrel::app::filter
