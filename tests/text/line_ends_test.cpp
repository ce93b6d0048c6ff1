// SPDX-License-Identifier: MIT
#include "text/line_ends.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrel::text {
namespace {

struct line_end_row {
  const char* name;
  std::string crlf;  // the text with CR LF line ends
  std::string lf;    // the same text with LF line ends
};

// Each row holds both ways: lf_to_crlf(lf) gives crlf, and crlf_to_lf(crlf) gives lf.
const line_end_row kBothWays[] = {
    {"empty", "", ""},
    {"no_line_end", "1+1=2", "1+1=2"},
    {"one_line", "1=1\r\n", "1=1\n"},
    {"lines", "1=1\r\n2=2\r\n3", "1=1\n2=2\n3"},
    {"empty_lines", "\r\n\r\n", "\n\n"},
    {"starts_with_line_end", "\r\na", "\na"},
    // A CR of the line's own, before its line end, stays a character of the line.
    {"cr_before_line_end", "a\r\r\n", "a\r\n"},
    {"lone_cr", "a\rb", "a\rb"},
    // A second byte is never 0D or 0A: 苹果 (C6 BB B9 FB) and 繼 (C0 5E) pass through.
    {"two_byte_characters", "\xC6\xBB\xB9\xFB\r\n\xC0\x5E\r\n", "\xC6\xBB\xB9\xFB\n\xC0\x5E\n"},
};

TEST(LineEnds, WritesLfAsCrLfAndBack) {
  for (const line_end_row& row : kBothWays) {
    EXPECT_EQ(lf_to_crlf(row.lf), row.crlf) << row.name;
    EXPECT_EQ(crlf_to_lf(row.crlf), row.lf) << row.name;
  }
}

TEST(LineEnds, LeavesWhatIsNoCrLfAsItIs) {
  const line_end_row rows[] = {
      // A lone LF in a CR LF text is no line end of its own: it stays.
      {"lone_lf", "a\nb\r\n", "a\nb\n"},
      {"cr_at_the_end", "a\r", "a\r"},
      {"lf_then_cr", "a\n\rb", "a\n\rb"},
      {"crlf_after_cr", "\r\r\n\n", "\r\n\n"},
  };
  for (const line_end_row& row : rows) EXPECT_EQ(crlf_to_lf(row.crlf), row.lf) << row.name;
}

}  // namespace
}  // namespace tavrel::text
