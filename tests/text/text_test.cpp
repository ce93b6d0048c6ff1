// SPDX-License-Identifier: MIT
#include "text/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace tavrel::text {
namespace {

// The one-argument call goes through the template, which turns each part into a string_view for
// the initializer_list overload.
TEST(TextConcat, JoinsInOrder) {
  EXPECT_EQ(concat("", ""), "");
  EXPECT_EQ(concat("#", "1+2", "#"), "#1+2#");
  EXPECT_EQ(concat(std::string("a")), "a");
}

// B1 against 1 (31) gives 1 only because bytes compare as unsigned; as a signed char B1 would sort
// first.
TEST(TextCompare, OrdersUnsignedBytes) {
  EXPECT_EQ(compare("", ""), 0);
  EXPECT_EQ(compare("a", ""), 1);
  EXPECT_EQ(compare("", "a"), -1);
  EXPECT_EQ(compare("a", "ab"), -1);
  EXPECT_EQ(compare("b", "a"), 1);
  EXPECT_EQ(compare("\xB1", "1"), 1);
  EXPECT_EQ(compare("1+2", "1+2"), 0);
}

struct split_row {
  const char* name;
  std::string t;
  TextList lines;
};

// In cr_inside_character the lead 81 takes the CR as its second byte, so the scan resumes at the
// LF and finds no separator; in two_final only the last separator drops its empty piece, so the
// one between still yields an empty line.
TEST(TextSplitLines, SplitsAtCrLf) {
  const split_row rows[] = {
      {"empty", "", {}},
      {"one", "a", {"a"}},
      {"final_separator", "a\r\n", {"a"}},
      {"empty_between", "a\r\n\r\nb", {"a", "", "b"}},
      {"only_separator", "\r\n", {""}},
      {"leading_separator", "\r\na", {"", "a"}},
      {"two_final", "a\r\n\r\n", {"a", ""}},
      {"lone_lf", "a\nb", {"a\nb"}},
      {"lone_cr", "a\rb", {"a\rb"}},
      // The CR is the trail byte of the two-byte character 81 0D.
      {"cr_inside_character", "\x81\r\na", {"\x81\r\na"}},
      {"lone_lead_stays", "a\r\n\xA3", {"a", "\xA3"}},
      // A euro sign before the line break takes nothing with it.
      {"euro_before_break", "5\x80\r\n3", {"5\x80", "3"}},
      {"ff_before_break", "\xFF\r\n", {"\xFF"}},
      {"full_width_lines", "\xA3\xB1\r\n\xA3\xB2", {"\xA3\xB1", "\xA3\xB2"}},
  };
  for (const split_row& row : rows) EXPECT_EQ(split_lines(row.t, "\r\n"), row.lines) << row.name;
}

// Traced for pair_cut: 1 fits at end 1, the pair would reach 3, past limit 2, so the length is 1;
// a lone lead at the end steps one byte and still counts.
TEST(Text, WholeCharactersNeverEndMidCharacter) {
  struct row {
    const char* name;
    std::string t;
    std::size_t limit;
    std::size_t length;
  };
  const row rows[] = {
      {"ascii", "12345", 3, 3},
      {"pair_fits",
       "\xA3\xB1"
       "1",
       2, 2},
      {"pair_cut", "1\xA3\xB1", 2, 1},
      {"euro_alone", "\x80\x80", 1, 1},
      {"lone_lead_at_end", "1\xA3", 5, 2},
      {"limit_past_end", "ab", 9, 2},
      {"nothing", "\xA3\xB1", 1, 0},
  };
  for (const row& r : rows) EXPECT_EQ(whole_characters(r.t, r.limit), r.length) << r.name;
}

}  // namespace
}  // namespace tavrel::text
