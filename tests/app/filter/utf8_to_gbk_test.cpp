// SPDX-License-Identifier: MIT
#include "app/filter/utf8_to_gbk.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrel::app::filter {
namespace {

// A code page that writes every character as "#", so that a test shows which ones it was asked.
class HashCodePage : public core::CodePage {
 public:
  std::string encode(char16_t) override {
    ++asked;
    return "#";
  }
  int asked = 0;
};

TEST(Utf8ToGbkStream, AsksTheCodePageOncePerCharacter) {
  HashCodePage code_page;
  Utf8ToGbkStream stream(code_page);
  // Two euro signs, a cut sequence, U+0000 and a character outside the basic plane.
  EXPECT_EQ(stream.convert("\xE2\x82\xAC"
                           "1\xE2\x82"),
            "#1");
  EXPECT_EQ(stream.convert("\xAC"
                           "\xF0\x9F\x98\x80" +
                           std::string(1, '\0')),
            "#??");
  EXPECT_EQ(stream.convert("\xC3"), "");
  EXPECT_EQ(stream.finish(), "?");
  EXPECT_EQ(code_page.asked, 1);
}

}  // namespace
}  // namespace tavrel::app::filter
