// SPDX-License-Identifier: MIT
// The form's controller, once for all three front ends, with the form in memory: the Qt window
// (a desktop that reads its input box by blocks), the Windows window (a desktop that reads it
// whole) and the page (by blocks, a page).
#include "app/window/form_controller.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "support/memory_boxes.h"

namespace tavrel::app::window {
namespace {

using support::full_run_result;
using support::MemoryForm;

struct FrontEndCase {
  const char* name;
  FrontEnd kind;
  bool by_blocks;
};

void PrintTo(const FrontEndCase& front_end, std::ostream* out) {
  *out << front_end.name;
}

const FrontEndCase kFrontEnds[] = {
    {"qt", FrontEnd::kDesktop, true},
    {"win32", FrontEnd::kDesktop, false},
    {"page", FrontEnd::kPage, true},
};

// A controller over a form in memory, as a front end of one kind makes it.
struct Form {
  explicit Form(const FrontEndCase& front_end)
      : view(front_end.by_blocks), controller(front_end.kind, view, view.results, &cache) {
    view.controller = &controller;
  }

  core::ResultCache cache;
  MemoryForm view;
  FormController controller;
};

class FormControllerTest : public testing::TestWithParam<FrontEndCase> {
 protected:
  Form form{GetParam()};
  MemoryForm& view = form.view;
  FormController& controller = form.controller;
};

INSTANTIATE_TEST_SUITE_P(FrontEnds, FormControllerTest, testing::ValuesIn(kFrontEnds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(FormControllerTest, EveryChangeRunsOnce) {
  view.type("1+1");
  EXPECT_EQ(view.runs(), 1U);
  view.type("\r\n2*3");
  EXPECT_EQ(view.runs(), 2U);
  EXPECT_EQ(view.results.result, "1+1=2\r\n2*3=6\r\n");
  view.undo();
  EXPECT_EQ(view.runs(), 3U);
  EXPECT_EQ(view.results.result, "");
}

TEST_P(FormControllerTest, DoubleClickClearsAsOneUndoStepThenOneRun) {
  const std::string_view inputs[] = {"", "1+1", "1+1\r\n\r\n2*3\r\n",
                                     "\xC6\xBB\xB9\xFB"
                                     "3"};
  for (const std::string_view input : inputs) {
    Form fresh(GetParam());
    MemoryForm& v = fresh.view;
    if (!input.empty()) v.type(input);
    const std::size_t runs = v.runs();
    const std::size_t steps = v.undo_steps.size();

    fresh.controller.on_input_double_click();
    EXPECT_EQ(v.input_box(), "") << input;
    EXPECT_EQ(v.runs(), runs + 1) << input;  // exactly one, also for an empty box
    EXPECT_EQ(v.undo_steps.size(), steps + 1) << input;
    EXPECT_EQ(v.results.result, "") << input;

    // The clear is a step of its own: one undo brings back the text, and that change runs.
    v.undo();
    EXPECT_EQ(v.input_box(), input);
    EXPECT_EQ(v.runs(), runs + 2) << input;
    EXPECT_EQ(v.results.result, full_run_result(input)) << input;
  }
}

TEST_P(FormControllerTest, AboutGoesInFrontAsOneUndoStepThenOneRun) {
  view.type("1+1");
  const std::string about(kAboutText);
  for (int press = 1; press <= 2; ++press) {
    const std::size_t runs = view.runs();
    const std::size_t steps = view.undo_steps.size();
    controller.on_about();
    EXPECT_EQ(view.runs(), runs + 1) << press;
    EXPECT_EQ(view.undo_steps.size(), steps + 1) << press;
  }
  EXPECT_EQ(view.input_box(), about + about + "1+1");
  EXPECT_EQ(view.results.result, full_run_result(about + about + "1+1"));

  view.undo();
  EXPECT_EQ(view.input_box(), about + "1+1");
  EXPECT_EQ(view.results.result, full_run_result(about + "1+1"));
}

TEST_P(FormControllerTest, DecimalsTakeEffectAtTheNextRun) {
  view.type("1+1");
  view.decimals = "2";
  EXPECT_EQ(view.results.result, "1+1=2\r\n");  // the box has no change handler
  controller.on_calculate();
  EXPECT_EQ(view.results.result, "1+1=2.00\r\n");
  EXPECT_EQ(view.runs(), 2U);
  view.decimals = "";
  view.type("0");
  EXPECT_EQ(view.results.result, "1+10=11\r\n");
}

TEST_P(FormControllerTest, DecimalsTidiedWithTheCaretWhereTheSelectionBegan) {
  struct row {
    const char* name;
    const char* text;
    std::size_t selection_start;
    const char* tidied;
    bool changed;
    std::size_t caret;  // after a change
  };
  const row rows[] = {
      {"blank_before", " 5", 1, "5", true, 1},
      {"caret_beyond_new_end", "007", 3, "7", true, 1},
      {"selection_start", " 12", 1, "12", true, 1},
      {"from_the_start", "12a", 0, "12", true, 0},
      {"zero_empties", "0", 1, "", true, 0},
      {"double_minus_empties", "--5", 3, "", true, 0},
      {"minus_after_digits", "5-3", 2, "5", true, 1},
      {"above_int32", "99999999999", 4, "2147483647", true, 4},
      {"below_int32", "-99999999999", 12, "-2147483648", true, 11},
      // 2^64 + 1 wraps to 1 in the 64-bit reading before the 32-bit limit applies.
      {"wraps_modulo_2_64", "18446744073709551617", 20, "1", true, 1},
      // An unchanged text keeps its caret (and its selection).
      {"unchanged", "75", 1, "75", false, 0},
      {"empty", "", 0, "", false, 0},
  };
  for (const row& r : rows) {
    Form fresh(GetParam());
    fresh.view.decimals = r.text;
    fresh.view.selection_start = r.selection_start;
    fresh.view.caret = 0;
    EXPECT_EQ(fresh.controller.on_decimals_left(), r.changed) << r.name;
    EXPECT_EQ(fresh.view.decimals, r.tidied) << r.name;
    EXPECT_EQ(fresh.view.caret, r.caret) << r.name;
    EXPECT_EQ(fresh.view.runs(), 0U) << r.name;  // a new count waits for the next run
  }
}

TEST_P(FormControllerTest, EscapeClosesADesktopWindowAndLeavesThePagesBox) {
  const bool desktop = GetParam().kind == FrontEnd::kDesktop;
  const EscapeAction action = controller.on_escape();
  EXPECT_EQ(action, desktop ? EscapeAction::kCloseWindow : EscapeAction::kLeaveBox);
  EXPECT_EQ(view.closes, desktop ? 1U : 0U);
  EXPECT_EQ(view.leaves, desktop ? 0U : 1U);
  EXPECT_EQ(escape_action(GetParam().kind), action);
}

TEST(FormControllerOwnCache, ComputesWithACacheOfItsOwn) {
  MemoryForm view(false);
  FormController controller(FrontEnd::kDesktop, view, view.results);
  view.controller = &controller;
  view.type("3*4");
  EXPECT_EQ(view.results.result, "3*4=12\r\n");
}

TEST(DecimalsInput, KeepsTypedCharactersOneByOneAndPastedTextWhole) {
  struct row {
    const char* name;
    std::u16string arriving;
    Arrival how;
    std::u16string kept;
  };
  const row rows[] = {
      {"typed_string_keeps_the_rest", u"12a3", Arrival::kTyped, u"123"},
      {"typed_letters_none", u"abc", Arrival::kTyped, u""},
      {"one_key", u"7", Arrival::kTyped, u"7"},
      {"minus", u"-5", Arrival::kTyped, u"-5"},
      {"blank_and_plus", u" +5", Arrival::kTyped, u"5"},
      {"point", u"1.5", Arrival::kTyped, u"15"},
      {"full_width_digits", u"\uFF11\uFF12", Arrival::kTyped, u""},
      // An input method's commit of a full-width letter and digit between digits.
      {"input_method_commit", u"1a\uFF122", Arrival::kTyped, u"12"},
      {"outside_the_basic_plane",
       u"\U0001F600"
       u"5",
       Arrival::kTyped, u"5"},
      {"lone_surrogate",
       u"\xD800"
       u"4",
       Arrival::kTyped, u"4"},
      // Control characters (Backspace, Ctrl+V's 0x16) pass.
      {"control_characters", u"\b\x16", Arrival::kTyped, u"\b\x16"},
      {"pasted_passes_whole", u"ab 7", Arrival::kPasted, u"ab 7"},
      {"pasted_chinese", u"\u4E94", Arrival::kPasted, u"\u4E94"},
  };
  for (const row& r : rows) EXPECT_EQ(decimals_input(r.arriving, r.how), r.kept) << r.name;
}

TEST(LayoutFor, AMinimisedWindowCountsAsZeroByZero) {
  struct row {
    const char* name;
    int width;
    int height;
    bool minimised;
    BoxLayout layout;
  };
  const row rows[] = {
      {"at_start", kClientWidth, kClientHeight, false, {392, 392, 152}},
      {"larger", 640, 480, false, {636, 636, 260}},
      // The size a toolkit reports for a minimised window is not its client area.
      {"minimised_reporting_a_size", kClientWidth, kClientHeight, true, {0, 0, 0}},
      {"minimised_at_zero", 0, 0, true, {0, 0, 0}},
      {"restored", kClientWidth, kClientHeight, false, {392, 392, 152}},
  };
  for (const row& r : rows) {
    const BoxLayout got = layout_for(r.width, r.height, r.minimised);
    EXPECT_EQ(got.input_width, r.layout.input_width) << r.name;
    EXPECT_EQ(got.result_width, r.layout.result_width) << r.name;
    EXPECT_EQ(got.result_height, r.layout.result_height) << r.name;
  }
}

TEST(FormView, TheControllersTextsAreAscii) {
  // The page writes them to its boxes as they are: GBK and UTF-8 must agree on them.
  for (const char c : kAboutText) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
}

}  // namespace
}  // namespace tavrel::app::window
