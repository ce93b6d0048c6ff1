// SPDX-License-Identifier: MIT
// What every front end's main window does the same way: its form (the controls, their places,
// sizes, texts, face, colours, tab order and which of them drag the window), the about text, and
// the rules of the handlers that are not a calculation run.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "app/core/version.h"
#include "text/text.h"

namespace tavrel::app::window {

// The outer size of the window (frame and title bar included), which it is centred by, and the
// client area it is laid out for.
inline constexpr int kOuterWidth = 406;
inline constexpr int kOuterHeight = 398;
inline constexpr int kClientWidth = 396;
inline constexpr int kClientHeight = 372;

inline constexpr char kCaption[] = "Tavrel";

// The caption of the box that shows a fatal report.
inline constexpr char kErrorCaption[] = "错误";

// The face every control with text asks for, and the character heights of the controls' font
// and of the link's.
inline constexpr char kFace[] = "微软雅黑";
inline constexpr int kTextHeight = 12;
inline constexpr int kLinkTextHeight = 14;

// Colours as 0xRRGGBB. Labels draw their text black on the button-face colour, the edit boxes
// black on white; the link's caption is grey, and green while the mouse is over it (a visited
// link looks the same).
using Colour = std::uint32_t;
inline constexpr Colour kTextColour = 0x000000;
inline constexpr Colour kEditBoxColour = 0xFFFFFF;
inline constexpr Colour kLinkColour = 0xC0C0C0;
inline constexpr Colour kLinkHoverColour = 0x80E000;

// Returns the red, green or blue part of a colour.
constexpr int red(Colour c) {
  return static_cast<int>(c >> 16 & 0xFF);
}
constexpr int green(Colour c) {
  return static_cast<int>(c >> 8 & 0xFF);
}
constexpr int blue(Colour c) {
  return static_cast<int>(c & 0xFF);
}

struct Rect {
  int left;
  int top;
  int width;
  int height;
};

// One control of the form: its form name (the object name in the toolkit), its place in its
// parent's client area, its text at start, and its parent: another control of the form, or null
// for the window.
struct Control {
  const char* name;
  Rect rect;
  const char* text;
  const Control* parent = nullptr;
};

// A name a screen reader says for a control of the form.
struct AccessibleName {
  const Control* control;
  const char* name;
};

// The controls of the form. kControls gives the order in which they are created and stacked,
// the first on top. The three controls of the decimal places panel lie in the panel's client
// area (their parent); the others in the window's.
namespace form {
inline constexpr char kWindow[] = "窗口";
inline constexpr Control kScript{"脚本组件2", {344, 8, 32, 32}, ""};
inline constexpr Control kLink{"超级链接框1", {182, 9, 44, 15}, "关于"};
inline constexpr Control kDecimalsPanel{"图片框2", {248, 176, 136, 32}, ""};
inline constexpr Control kDecimals{"编辑框3", {79, 3, 45, 24}, "", &kDecimalsPanel};
// 标签1 is 52 wide, not 48: its caption needs about 52 pixels at the form's font, and the decimal
// places box begins at 79.
inline constexpr Control kDecimalsCaption{"标签1", {26, 7, 52, 16}, "保留小数:", &kDecimalsPanel};
inline constexpr Control kDecimalsSymbol{"图片框1", {8, 8, 16, 16}, "", &kDecimalsPanel};
inline constexpr Control kCopy{"按钮2", {32, 184, 88, 24}, "复制结果"};
inline constexpr Control kHeading{"标签2", {16, 7, 216, 24}, "计算文本中的数学算式（每行）"};
inline constexpr Control kResult{"编辑框2", {0, 216, 384, 152}, ""};
inline constexpr Control kCalculate{"按钮1", {124, 183, 112, 24}, "计算"};
inline constexpr Control kInput{"编辑框1", {0, 32, 392, 144}, ""};

// The controls that are windows (all but the script component), in the form's order.
inline constexpr const Control* kControls[] = {
    &kLink, &kDecimals, &kDecimalsCaption, &kDecimalsSymbol, &kDecimalsPanel,
    &kCopy, &kHeading,  &kResult,          &kCalculate,      &kInput};

// The names a screen reader says for the controls whose caption does not name them: the two
// multi-line boxes, which show none; the decimal places box, whose caption beside it ends with a
// colon that a listener need not hear; and the link, read by its caption with the role of a link.
// Buttons and labels are read by their captions.
inline constexpr AccessibleName kAccessibleNames[] = {
    {&kInput, "输入文本"}, {&kResult, "计算结果"}, {&kDecimals, "保留小数"}, {&kLink, "关于"}};

// The controls that take the focus, in the order Tab visits them: the window's reading order,
// top to bottom and left to right.
inline constexpr const Control* kTabOrder[] = {&kInput, &kCopy, &kCalculate, &kDecimals, &kResult};

// The controls on which a press of the left button drags the window, as one on its empty client
// area does: the labels and the picture boxes.
inline constexpr const Control* kDragTargets[] = {&kHeading, &kDecimalsPanel, &kDecimalsCaption,
                                                  &kDecimalsSymbol};
}  // namespace form

// Returns true when a press of the left button on the control of this form name, or on the
// window's own client area (form::kWindow), drags the window.
bool drags_window(std::string_view name);

// Returns the name a screen reader says for the control of this form name: its entry in
// form::kAccessibleNames, else its caption.
const char* accessible_name(std::string_view name);

// Returns the control that Tab (or, backwards, Shift+Tab) moves the focus to from the control
// of this form name; from one that takes no focus, the first (or last) of the tab order.
const Control& next_tab_stop(std::string_view name, bool backwards);

// The about text that the link puts in front of the input: four lines, each ending with CR LF
// (name and version, year and maker, web address, thanks). ASCII: the same bytes in GBK.
inline constexpr std::string_view kAboutText =
    " Tavrel v" TAVREL_VERSION
    "\r\n"
    "(C) 2026 the Tavrel authors\r\n"
    "https://tavrel.example/\r\n"
    "Thanks to the Tavrel authors for the formula module\r\n";

// The line end of the platform's plain text: what the copy button puts on the clipboard in place
// of each CR LF of the result box.
inline constexpr std::string_view kWindowsLineEnd = "\r\n";
inline constexpr std::string_view kUnixLineEnd = "\n";

// Returns the text that the copy button puts on the clipboard: the result box's text with each
// CR LF written as line_end; or nothing when the box is empty and the clipboard keeps what it
// holds.
std::optional<text::Text> clipboard_text(std::string_view result, std::string_view line_end);

// Returns the place of the window's top-left corner that centres it on a screen of this size.
int centred(int screen_extent, int window_extent);

// The largest width or height a control takes. 32627, not 32767: the form's own limit, kept
// as it stands.
inline constexpr int kMaxExtent = 32627;

// The sizes the layout rule gives the input box and the result box.
struct BoxLayout {
  int input_width;
  int result_width;
  int result_height;
};

// Returns a width or height as a control applies it: cut toward zero, below 0 as 0, above
// kMaxExtent as kMaxExtent.
int control_extent(double value);

// Returns the layout for a client area: both boxes 4 pixels narrower than it, the result box
// reaching down to 4 pixels above its bottom edge from its top at result_top. A minimised window
// has a client area of 0 x 0, which gives 0 for all three.
BoxLayout layout_rule(int client_width, int client_height, int result_top);

}  // namespace tavrel::app::window
