// SPDX-License-Identifier: MIT
// The faces every window may draw the form's captions in: the form's own first, then the Chinese
// faces a Windows or Linux machine may have in its place; the rule that picks one of them from
// what the system says of each; and what a caption shows where the picked face lacks a glyph.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/window/form.h"

namespace tavrel::app::window {

// In order of preference, measured by the form's captions at 12 pixels (保留小数: has 52 pixels
// in 标签1, 53 up to the decimal places box; every Chinese character is 12 wide in every face, so
// the colon and the line height make the difference):
// - 微软雅黑 (kFace), under its English name too: the face the form was drawn for.
// - WenQuanYi Micro Hei, 51.2 (line 14.1); WenQuanYi Zen Hei, 51.6 (line 15.1): sans faces that
//   fit every control as the form has it, the label's 16 pixels of height included.
// - Noto Sans CJK SC, 51.3 (line 17.4), and Source Han Sans SC, the same design under another
//   name: they fit the width, but their line is taller than the label.
// - AR PL UMing CN, AR PL UKai CN: 54, a half-width colon of 6 pixels, wider than the room the
//   label has, so the caption fit steps their font down; SimHei and SimSun, Windows' own, draw
//   ASCII half an em wide too. Hei before Song and Kai, nearer the form's sans face.
// - Droid Sans Fallback: 60, it has no glyph for ":" (U+003A); last.
// One face a line: the build writes the list to faces.txt and faces.css for the scripts that set
// up a system's fonts and for the page (app/window/CMakeLists.txt).
inline constexpr const char* kFaces[] = {
    "微软雅黑",
    "Microsoft YaHei",
    "WenQuanYi Micro Hei",
    "WenQuanYi Zen Hei",
    "Noto Sans CJK SC",
    "Source Han Sans SC",
    "SimHei",
    "SimSun",
    "AR PL UMing CN",
    "AR PL UKai CN",
    "Droid Sans Fallback",
};
static_assert(std::string_view(kFaces[0]) == kFace);

// Returns the characters of the form's captions, each once, in the order they first appear.
std::u32string caption_characters();

// How many of the form's caption characters a face has no glyph for; nothing when the face is
// not installed.
using MissingGlyphs = std::function<std::optional<std::size_t>(std::string_view face)>;

// Returns the face to draw the captions in: the first of `candidates` that is installed and has
// every glyph; else the first of `others` (the system's remaining Chinese faces) that has every
// glyph; else the installed candidate that lacks the fewest, the earlier on a tie; else nothing
// (no candidate installed, and no other face complete).
std::optional<std::string> choose_face(const MissingGlyphs& missing,
                                       std::span<const char* const> candidates = kFaces,
                                       std::span<const std::string> others = {});

// Returns the caption as a face shows it: each character that the face has no glyph for but has
// one for its full-width form (U+0021..U+007E as U+FF01..U+FF5E) is written in that form, as
// "保留小数:" becomes "保留小数：" in a face without ":". UTF-8 in and out.
std::string shown_caption(std::string_view caption, const std::function<bool(char32_t)>& has_glyph);

}  // namespace tavrel::app::window
