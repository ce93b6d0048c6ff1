// SPDX-License-Identifier: MIT
#include "app/window/form.h"

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace tavrel::app::window {
namespace {

// The rows bear out the rule: each width is the client width less 4, the result box's height is
// the client height less 220, any negative result counts as 0, and every value is capped at
// kMaxExtent. For example, 800 x 600 gives 796, 796 and 380, and 100 x 200 gives 96, 96 and 0.
TEST(LayoutRule, FollowsTheClientArea) {
  struct row {
    const char* name;
    int width;
    int height;
    BoxLayout layout;
  };
  const row rows[] = {
      {"at_start", kClientWidth, kClientHeight, {392, 392, 152}},
      {"wider_and_taller", 800, 600, {796, 796, 380}},
      // A minimised window has a client area of 0 x 0: -4 and -220 are applied as 0.
      {"minimised", 0, 0, {0, 0, 0}},
      {"shorter_than_the_result_box", 100, 200, {96, 96, 0}},
      {"beyond_the_largest", 40000, 40000, {kMaxExtent, kMaxExtent, kMaxExtent}},
  };
  for (const row& r : rows) {
    const BoxLayout got = layout_rule(r.width, r.height, form::kResult.rect.top);
    EXPECT_EQ(got.input_width, r.layout.input_width) << r.name;
    EXPECT_EQ(got.result_width, r.layout.result_width) << r.name;
    EXPECT_EQ(got.result_height, r.layout.result_height) << r.name;
  }
}

// Only a CR LF pair counts as the box's line break and becomes line_end. A lone CR or LF and GBK's
// two-byte characters pass unchanged. An empty box gives nullopt rather than an empty string.
TEST(Form, ClipboardTextTakesThePlatformsLineEnd) {
  struct row {
    const char* name;
    std::string result;
    std::string_view line_end;
    std::optional<std::string> copied;
  };
  const row rows[] = {
      {"empty_box_copies_nothing", "", kUnixLineEnd, std::nullopt},
      {"windows_keeps_crlf", "1=1\r\n2=2\r\n", kWindowsLineEnd, "1=1\r\n2=2\r\n"},
      {"unix_takes_lf", "1=1\r\n2=2\r\n", kUnixLineEnd, "1=1\n2=2\n"},
      {"empty_line_between", "1=1\r\n\r\n=0\r\n", kUnixLineEnd, "1=1\n\n=0\n"},
      // A lone CR or LF typed into the box is no line break of the box's own.
      {"lone_cr_and_lf_stay", "a\rb\nc", kUnixLineEnd, "a\rb\nc"},
      {"no_line_end", "1=1", kUnixLineEnd, "1=1"},
      {"two_byte_characters",
       "\xA3\xB1"
       "=1\r\n",
       kUnixLineEnd,
       "\xA3\xB1"
       "=1\n"},
  };
  for (const row& r : rows) EXPECT_EQ(clipboard_text(r.result, r.line_end), r.copied) << r.name;
}

// accessible_name looks a control up by its name and returns an empty string for a name it does
// not know. The loop also requires a non-empty name for each tab stop.
TEST(Form, EveryControlHasASpokenName) {
  EXPECT_STREQ(accessible_name(form::kInput.name), "输入文本");
  EXPECT_STREQ(accessible_name(form::kResult.name), "计算结果");
  // The caption without its colon, the same on every system.
  EXPECT_STREQ(accessible_name(form::kDecimals.name), "保留小数");
  EXPECT_STREQ(accessible_name(form::kLink.name), "关于");
  EXPECT_STREQ(accessible_name(form::kCalculate.name), "计算");
  EXPECT_STREQ(accessible_name(form::kCopy.name), "复制结果");
  EXPECT_STREQ(accessible_name("no such control"), "");
  for (const Control* control : form::kTabOrder) {
    EXPECT_STRNE(accessible_name(control->name), "") << control->name;
  }
}

TEST(Form, AboutTextIsFourLines) {
  EXPECT_EQ(text::split_lines(kAboutText, "\r\n").size(), 4u);
  EXPECT_TRUE(kAboutText.ends_with("\r\n"));
  // " Tavrel v" is 9 bytes, and sizeof a string literal also counts its terminating null. So the
  // prefix reaches one byte past the version, which must be the CR of the first line end.
  EXPECT_EQ(kAboutText.substr(0, 9 + sizeof TAVREL_VERSION), " Tavrel v" TAVREL_VERSION "\r");
}

// The values fit (screen - outer) / 2: 1024 gives 309 and 300 gives -53. A screen narrower than
// the window yields a negative, unclamped position.
TEST(Form, CentresByTheOuterSize) {
  EXPECT_EQ(centred(1024, kOuterWidth), 309);
  EXPECT_EQ(centred(768, kOuterHeight), 185);
  EXPECT_EQ(centred(300, kOuterWidth), -53);
}

// Returns the control's place in the window's client area: the decimal places panel's three
// controls lie in the panel.
Rect in_window(const Control& control) {
  Rect rect = control.rect;
  // The panel's three controls keep their rects relative to the panel. Adding the panel's offset
  // puts every stop in the client area's coordinates before rows are compared.
  if (&control == &form::kDecimals || &control == &form::kDecimalsCaption ||
      &control == &form::kDecimalsSymbol) {
    rect.left += form::kDecimalsPanel.rect.left;
    rect.top += form::kDecimalsPanel.rect.top;
  }
  return rect;
}

TEST(Form, TabOrderIsTheReadingOrder) {
  // Each next stop lies on a lower row, or on the same row (their heights overlap) to the right.
  for (std::size_t i = 1; i < std::size(form::kTabOrder); ++i) {
    const Rect before = in_window(*form::kTabOrder[i - 1]);
    const Rect after = in_window(*form::kTabOrder[i]);
    const bool lower_row = after.top >= before.top + before.height;
    // Two stops share a row when their vertical spans overlap. A shared row only passes if the
    // later stop lies further right, so a stop to the left on the same row fails.
    const bool same_row = after.top < before.top + before.height &&
                          before.top < after.top + after.height && after.left > before.left;
    EXPECT_TRUE(lower_row || same_row) << form::kTabOrder[i]->name;
  }
}

TEST(Form, TabAndShiftTabGoRoundTheFiveStops) {
  std::string forwards;
  std::string backwards;
  // The heading takes no focus, so the first call in each direction enters the cycle at an end.
  // Six steps over five stops show each direction wrapping back to where it began.
  const Control* forward = &next_tab_stop(form::kHeading.name, false);
  const Control* backward = &next_tab_stop(form::kHeading.name, true);
  for (int i = 0; i < 6; ++i) {
    forwards += std::string(forward->name) + " ";
    backwards += std::string(backward->name) + " ";
    forward = &next_tab_stop(forward->name, false);
    backward = &next_tab_stop(backward->name, true);
  }
  // From a control that takes no focus, Tab starts at the first stop and Shift+Tab at the last.
  EXPECT_EQ(forwards, "编辑框1 按钮2 按钮1 编辑框3 编辑框2 编辑框1 ");
  EXPECT_EQ(backwards, "编辑框2 编辑框3 按钮1 按钮2 编辑框1 编辑框2 ");
}

TEST(Form, TheDecimalPlacesPanelHoldsItsThreeControls) {
  std::string in_panel;
  for (const Control* control : form::kControls) {
    // A control with no parent lies directly in the window. Each control that has a parent must
    // have the panel as that parent, and is listed in kControls order.
    if (control->parent == nullptr) continue;
    EXPECT_EQ(control->parent, &form::kDecimalsPanel) << control->name;
    in_panel.append(control->name).append(" ");
  }
  EXPECT_EQ(in_panel, "编辑框3 标签1 图片框1 ");
  // Inside the panel's client area.
  for (const Control* control :
       {&form::kDecimals, &form::kDecimalsCaption, &form::kDecimalsSymbol}) {
    // These rects are relative to the panel, so comparing their far edges with the panel's width
    // and height checks that they fit inside its client area.
    EXPECT_LE(control->rect.left + control->rect.width, form::kDecimalsPanel.rect.width);
    EXPECT_LE(control->rect.top + control->rect.height, form::kDecimalsPanel.rect.height);
  }
}

TEST(Form, LabelsPictureBoxesAndTheClientAreaDragTheWindow) {
  struct row {
    const char* name;
    bool drags;
  };
  // Per these rows, the window, the heading, the panel, the panel's caption and its picture box
  // drag the window. The boxes, the buttons, the link and an empty name do not.
  const row rows[] = {
      {form::kWindow, true},
      {form::kHeading.name, true},
      {form::kDecimalsPanel.name, true},
      {form::kDecimalsCaption.name, true},
      {form::kDecimalsSymbol.name, true},
      {form::kInput.name, false},
      {form::kResult.name, false},
      {form::kDecimals.name, false},
      {form::kCopy.name, false},
      {form::kCalculate.name, false},
      {form::kLink.name, false},
      {"", false},
  };
  for (const row& r : rows) EXPECT_EQ(drags_window(r.name), r.drags) << r.name;
}

}  // namespace
}  // namespace tavrel::app::window
