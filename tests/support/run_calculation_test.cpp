// SPDX-License-Identifier: MIT
#include "support/run_calculation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/core/result_line.h"
#include "eval/script_component.h"
#include "support/memory_boxes.h"

namespace tavrel::support {
namespace {

using app::core::Box;
using app::core::decimal_count;
using app::core::result_line;

// decimals is the raw text of the decimals box, for example "", "-" or "-1".
struct run_row {
  const char* name;
  std::string input;
  std::string decimals;
  std::string result;
};

// Each row starts with old text in the result box, so the run must replace it rather than append.
// From the rows: only "\r\n" splits lines, a final "\r\n" adds no line, an empty line gives "=0",
// "-1" rounds to tens (1234.5 gives 1230), "0" and "-" round to whole numbers (2.5 gives 3), and
// empty decimals add no padding.
TEST(RunCalculation, WritesOneResultLinePerInputLine) {
  const run_row rows[] = {
      {"two_lines", "1+1\r\n2*3", "", "1+1=2\r\n2*3=6\r\n"},
      {"padded", "1+1\r\n2*3", "2", "1+1=2.00\r\n2*3=6.00\r\n"},
      {"final_line_break", "1+1\r\n2*3\r\n", "", "1+1=2\r\n2*3=6\r\n"},
      {"empty_input", "", "3", ""},
      {"empty_line_between", "1\r\n\r\n2", "", "1=1\r\n=0\r\n2=2\r\n"},
      {"no_formula_character", "abc", "2", "=0.00\r\n"},
      {"failure_shows_zero", "()", "", "()=0\r\n"},
      {"lone_lf_does_not_split", "1\n2", "", "12=12\r\n"},
      {"lone_cr_does_not_split", "1\r2", "", "12=12\r\n"},
      // ３ apples + 4, with a full-width 3 (A3 B3).
      {"normalised_expression_shown", "\xA3\xB3 apples + 4", "", "3+4=7\r\n"},
      {"tens", "1234.5", "-1", "1234.5=1230\r\n"},
      {"count_zero", "2.5", "0", "2.5=3\r\n"},
      {"dash_is_count_zero", "2.5", "-", "2.5=3\r\n"},
      {"division_by_zero", "1/0", "", "1/0=1.#INF\r\n"},
      {"worked_example",
       "\xB9\xB2\xA3\xAE"
       "5\xBC\xFE+(-2..5)3\xA3\xAD\xA3\xAD"
       "4\xA3\xA8"
       "1.+.5",
       "", "0.5+(0-2.5)*3-4*(1+0.5)=-13\r\n"},
  };
  for (const run_row& row : rows) {
    MemoryBoxes boxes(row.input, row.decimals, "left over from before");
    eval::ScriptComponent script;
    run_calculation(boxes, script);
    EXPECT_EQ(boxes.result, row.result) << row.name;
    EXPECT_EQ(boxes.input, row.input) << row.name;  // a run never touches the input
  }
}

// The log shows the order: read the input, empty the result (set to ""), then for each line append
// the expression with '=', read the decimals twice, and append the value with its line break. For
// "1+1" with "2" that is "1+1=" and then "2.00\r\n".
TEST(RunCalculation, MakesItsCallsInOrder) {
  MemoryBoxes boxes("1+1\r\n2", "2");
  boxes.record = true;
  eval::ScriptComponent script;
  run_calculation(boxes, script);
  const std::vector<std::string> expected = {
      "get input",          "set result ",
      "append result 1+1=", "get decimals",
      "get decimals",       "append result 2.00\r\n",
      "append result 2=",   "get decimals",
      "get decimals",       "append result 2.00\r\n",
  };
  EXPECT_EQ(boxes.log, expected);
}

// With empty decimals the box is read once per line rather than twice: three lines give three
// reads. log[1] confirms that the emptying still comes straight after reading the input.
TEST(RunCalculation, ReadsEmptyDecimalsOncePerLine) {
  MemoryBoxes boxes("1\r\n2\r\n3");
  boxes.record = true;
  eval::ScriptComponent script;
  run_calculation(boxes, script);
  EXPECT_EQ(std::count(boxes.log.begin(), boxes.log.end(), "get decimals"), 3);
  EXPECT_EQ(boxes.log[1], "set result ");
}

// Even input with no lines empties the result box, and nothing else is called.
TEST(RunCalculation, EmptiesTheResultBoxEvenWithoutLines) {
  MemoryBoxes boxes("", "", "old");
  boxes.record = true;
  eval::ScriptComponent script;
  run_calculation(boxes, script);
  EXPECT_EQ(boxes.result, "");
  const std::vector<std::string> expected = {"get input", "set result "};
  EXPECT_EQ(boxes.log, expected);
}

TEST(RunCalculation, WithoutEngineEveryLineIsZero) {
  MemoryBoxes boxes("1+2\r\n3", "1");
  // Constructed with false, every line evaluates to 0, yet the decimals still pad it to "0.0".
  eval::ScriptComponent script(false);
  run_calculation(boxes, script);
  EXPECT_EQ(boxes.result, "1+2=0.0\r\n3=0.0\r\n");
}

// All 9 × 5 pairs share one script. result_line's text, line break included, must equal what a run
// writes for that single line. An empty line is skipped on both sides because a run of empty input
// writes nothing.
TEST(ResultLine, AgreesWithTheRun) {
  const char* const lines[] = {"", "1+1", "2*(3", "abc", "1/3", "-0", "0.1+0.2", "9^5", "1e5"};
  const char* const decimals[] = {"", "2", "0", "-2", "7"};
  eval::ScriptComponent script;
  for (const char* line : lines) {
    for (const char* d : decimals) {
      MemoryBoxes boxes(line, d);
      run_calculation(boxes, script);
      const std::string expected = *line ? boxes.result : "";
      EXPECT_EQ(*line ? result_line(line, decimal_count(d), script) : "", expected)
          << line << " / " << d;
    }
  }
}

}  // namespace
}  // namespace tavrel::support
