// SPDX-License-Identifier: MIT
#include "app/filter/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrel::app::filter {
namespace {

// Puts a program name in argv[0]'s place, so each test lists only the arguments after it.
ParseResult parse(std::vector<const char*> args) {
  args.insert(args.begin(), "tavrel-cli");
  return parse_options(static_cast<int>(args.size()), args.data());
}

TEST(ParseOptions, ReadsOptionsAndFiles) {
  // Takes a value both as a separate argument and after "=", and keeps "-" among the file names,
  // in their order.
  const ParseResult r = parse({"--decimals", "2", "--encoding=gbk", "a.txt", "-", "b.txt"});
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.options.decimals, "2");
  EXPECT_EQ(r.options.encoding, Encoding::kGbk);
  EXPECT_EQ(r.options.inputs, (std::vector<std::string>{"a.txt", "-", "b.txt"}));
}

TEST(ParseOptions, DefaultsToStandardInputAndUtf8) {
  // With no file name given, the one input is "-"; a value such as -1 after "=" is read as the
  // value, not as an option.
  const ParseResult r = parse({"--decimals=-1"});
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.options.decimals, "-1");
  EXPECT_EQ(r.options.encoding, Encoding::kUtf8);
  EXPECT_EQ(r.options.inputs, std::vector<std::string>{"-"});
}

TEST(ParseOptions, DoubleDashEndsOptions) {
  // After "--" even "--help" is a file name, so help stays false.
  const ParseResult r = parse({"--", "--help"});
  ASSERT_EQ(r.error, "");
  EXPECT_FALSE(r.options.help);
  EXPECT_EQ(r.options.inputs, std::vector<std::string>{"--help"});
}

// One case of bad arguments and the exact message they must give.
struct error_row {
  const char* name;
  std::vector<const char*> args;
  std::string error;
};

TEST(ParseOptions, TakesTheNamesChineseUsersReachFor) {
  struct row {
    const char* name;
    Encoding encoding;
  };
  // Each name is accepted in lower and upper case; gb2312, cp936 and 936 all select GBK, and both
  // utf-8 and UTF8 select UTF-8.
  const row rows[] = {
      {"utf-8", Encoding::kUtf8}, {"UTF8", Encoding::kUtf8},  {"gbk", Encoding::kGbk},
      {"GBK", Encoding::kGbk},    {"gb2312", Encoding::kGbk}, {"GB2312", Encoding::kGbk},
      {"cp936", Encoding::kGbk},  {"CP936", Encoding::kGbk},  {"936", Encoding::kGbk}};
  for (const row& r : rows) {
    const ParseResult parsed = parse({"--encoding", r.name});
    EXPECT_EQ(parsed.error, "") << r.name;
    EXPECT_EQ(parsed.options.encoding, r.encoding) << r.name;
  }
}

TEST(ParseOptions, NamesTheProblem) {
  // Messages are compared word for word; an option with no value is caught at the end of the
  // arguments even after a file name, and "--decimalsx" shows that an option name must match
  // whole, not as a prefix.
  const error_row rows[] = {
      {"unknown_option", {"--frobnicate"}, "unknown option '--frobnicate' (see --help)"},
      {"missing_decimals", {"--decimals"}, "option '--decimals' needs an argument"},
      {"missing_encoding", {"a", "--encoding"}, "option '--encoding' needs an argument"},
      {"bad_encoding", {"--encoding", "latin1"}, "unknown encoding 'latin1' (use utf-8 or gbk)"},
      // Its four-byte sequences are not GBK: the answer says what to use instead.
      {"gb18030_is_not_gbk",
       {"--encoding", "GB18030"},
       "GB18030 is not read: its four-byte sequences are not GBK; use --encoding gbk for text of "
       "one- and two-byte characters, or give the file as UTF-8"},
      {"prefix_is_not_option", {"--decimalsx"}, "unknown option '--decimalsx' (see --help)"},
  };
  // Each case is parsed on its own, so one failing row still lets the others run.
  for (const error_row& row : rows) EXPECT_EQ(parse(row.args).error, row.error) << row.name;
}

}  // namespace
}  // namespace tavrel::app::filter
