// SPDX-License-Identifier: MIT
// The kept documents' formats: the record beside the text, and the repair of stored text.
#include "app/keep/record.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace tavrel::app::keep {
namespace {

TEST(Record, RoundTripsEveryValueIncludingEscapes) {
  // Backslashes, CR LF, a literal backslash-n and non-ASCII text all test that escaping never
  // confuses a value with a line end.
  for (const std::string& decimals :
       std::initializer_list<std::string>{"", "2", "-1", "a\\b", "x\r\ny\nz\\n", "保留"}) {
    const Record written{decimals, {12, 5}, 3};
    // Every field starts stale, so the round trip must overwrite each one.
    Record read{"stale", {9, 9}, 9};
    ASSERT_TRUE(decode_record(encode_record(written), read)) << decimals;
    EXPECT_EQ(read.decimals, decimals);
    EXPECT_EQ(read.caret, (Place{12, 5}));
    EXPECT_EQ(read.top_line, 3u);
  }
}

TEST(Record, WritesOneKeyALineVersionFirst) {
  EXPECT_EQ(encode_record({"2", {1, 0}, 0}),
            "tavrel-kept-document=1\ndecimals=2\ncaret=1,0\ntop=0\n");
}

TEST(Record, ReadsWhatALaterReleaseAddsAndWhatAnEditorChanged) {
  Record read;
  // The unknown colour key is skipped, CR LF ends lines, the last line needs no line end, and
  // caret=oops fails alone without refusing the record.
  ASSERT_TRUE(decode_record(
      "tavrel-kept-document=1\r\ncolour=blue\r\ndecimals=3\r\ncaret=oops\r\ntop=4", read));
  EXPECT_EQ(read.decimals, "3");   // CR LF line ends, no final line end
  EXPECT_EQ(read.caret, Place{});  // an unreadable value keeps its default
  EXPECT_EQ(read.top_line, 4u);
}

TEST(Record, RefusesWhatIsNoRecordAndLeavesTheRecordAsItWas) {
  // Refused: no text, no version line first, versions 2, 0 and x, NUL bytes, and a version key
  // without "=".
  for (const std::string& file : std::initializer_list<std::string>{
           std::string(), std::string("decimals=2\n"), std::string("tavrel-kept-document=2\n"),
           std::string("tavrel-kept-document=0\n"), std::string("tavrel-kept-document=x\n"),
           std::string("\0\0\0\0", 4), std::string("tavrel-kept-document\n")}) {
    Record read{"kept", {1, 2}, 3};
    EXPECT_FALSE(decode_record(file, read)) << file;
    EXPECT_EQ(read.decimals, "kept");
  }
}

struct RepairCase {
  const char* name;
  std::string stored;
  std::string restored;
  // Cases marked false changed at least one byte beyond those.
  bool sound;  // not damaged: at most line ends and a byte order mark changed
};

TEST(RepairText, ReplacesWhatIsNotUtf8AndUnifiesLineEnds) {
  const std::string fffd = "\xEF\xBF\xBD";
  const RepairCase cases[] = {
      {"plain", "1+1\n苹果3个\n", "1+1\n苹果3个\n", true},
      {"empty", "", "", true},
      {"crlf and lone cr", "a\r\nb\rc\r", "a\nb\nc\n", true},
      {"byte order mark",
       "\xEF\xBB\xBF"
       "1+1",
       "1+1", true},
      {"four-byte character", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", true},
      {"nul", std::string("a\0b", 3), "a" + fffd + "b", false},
      {"lone continuation", "a\x80z", "a" + fffd + "z", false},
      {"cut sequence at end", "a\xE8\x8B", "a" + fffd + fffd, false},
      {"overlong", "\xC0\xAF", fffd + fffd, false},
      {"surrogate", "\xED\xA0\x80", fffd + fffd + fffd, false},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd, false},
      {"gbk bytes", "\xC6\xBB\xB9\xFB", "\xC6\xBB" + fffd + fffd, false},
  };
  for (const RepairCase& c : cases) {
    std::string text = c.stored;
    // Repairs in place and reports whether the text was sound.
    EXPECT_EQ(repair_text(text), c.sound) << c.name;
    EXPECT_EQ(text, c.restored) << c.name;
  }
}

}  // namespace
}  // namespace tavrel::app::keep
