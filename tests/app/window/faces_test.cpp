// SPDX-License-Identifier: MIT
// The faces' list and choice, the captions a face shows, and the caption fit, with measures that
// stand in for the faces as measured: every Chinese character one em wide, the colon of the
// decimal places caption as wide as the face draws it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/window/caption_fit.h"
#include "app/window/faces.h"
#include "app/window/form.h"

namespace tavrel::app::window {
namespace {

// A face as its captions measure: the colon's width as a share of the em, and how much room a
// button draws around its caption.
struct FaceMetrics {
  double colon_em;
};

// Returns the width the control's caption needs at height: its Chinese characters one em each,
// an ASCII colon colon_em, a full-width one an em; a button adds 4 pixels each side.
CaptionWidth measure(FaceMetrics face) {
  return [face](const Control& control, int height) {
    double width = 0;
    const std::string_view text = control.text;
    for (std::size_t at = 0; at < text.size();) {
      if (text[at] == ':') {
        width += face.colon_em * height;
        ++at;
      } else {
        width += height;  // a three-byte character
        at += 3;
      }
    }
    const bool button = &control == &form::kCopy || &control == &form::kCalculate;
    return static_cast<int>(std::ceil(width)) + (button ? 8 : 0);
  };
}

bool same(const Rect& a, const Rect& b) {
  return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

TEST(CaptionFit, WidensWithinTheRoomOrStepsTheFontDown) {
  struct row {
    const char* name;
    FaceMetrics face;
    int dpi;
    int text_height;
    int caption_width;  // 标签1's width as fitted
  };
  const row rows[] = {
      // 48 + 3.2: the form as it stands.
      {"micro_hei_fits_the_form", {0.27}, 96, 12, 52},
      // 48 + 4.8 = 53: one pixel wider, up to the decimal places box at 79.
      {"widens_up_to_the_next_control", {0.4}, 96, 12, 53},
      // 48 + 6 = 54 > 53: at 11 pixels 44 + 5.5 fits the label as it is.
      {"half_width_colon_steps_down", {0.5}, 96, 11, 52},
      // A full-width colon (a face without ":"): 60, 55, then 50 at 10 pixels.
      {"full_width_colon_steps_down_twice", {1.0}, 96, 10, 52},
      // 72 + 4.9 in 78 at 144 dpi.
      {"micro_hei_at_144_dpi", {0.27}, 144, 18, 78},
      // 72 + 9 = 81 > 80 (39..119): at 17 pixels 68 + 8.5 fits.
      {"half_width_colon_at_144_dpi", {0.5}, 144, 17, 78},
      // Never fits: the font stops at three quarters, the label takes all its room.
      {"floor_takes_all_the_room", {4.0}, 96, 9, 53},
  };
  for (const row& r : rows) {
    const FittedForm fitted = fit_captions(measure(r.face), r.dpi);
    EXPECT_EQ(fitted.text_height, r.text_height) << r.name;
    EXPECT_EQ(fitted.link_text_height, scaled_to(kLinkTextHeight, r.dpi)) << r.name;
    EXPECT_EQ(fitted.rect(form::kDecimalsCaption).width, r.caption_width) << r.name;
    // Nothing else moves or changes size.
    for (const Control* control : form::kControls) {
      if (control == &form::kDecimalsCaption) continue;
      const Rect& at = control->rect;
      const Rect want{scaled_to(at.left, r.dpi), scaled_to(at.top, r.dpi),
                      scaled_to(at.width, r.dpi), scaled_to(at.height, r.dpi)};
      EXPECT_TRUE(same(fitted.rect(*control), want)) << r.name << " " << control->name;
    }
  }
}

TEST(CaptionFit, TheLinkFitsOnItsOwnFont) {
  // The link's caption needs 50 of its 44 pixels: it widens into its room, and the controls'
  // font stays as it is.
  const FittedForm fitted = fit_captions(
      [](const Control& control, int height) { return &control == &form::kLink ? 50 : height; });
  EXPECT_EQ(fitted.rect(form::kLink).width, 50);
  EXPECT_EQ(fitted.link_text_height, kLinkTextHeight);
  EXPECT_EQ(fitted.text_height, kTextHeight);
}

TEST(CaptionFit, RoomReachesTheNextControlOrTheParentsEdge) {
  struct row {
    const char* name;
    const Control* control;
    int dpi;
    int room;
  };
  const row rows[] = {
      {"caption_to_the_decimals_box", &form::kDecimalsCaption, 96, 79 - 26},
      {"copy_to_calculate", &form::kCopy, 96, 124 - 32},
      {"calculate_to_the_panel", &form::kCalculate, 96, 248 - 124},
      // The link lies inside the heading, not to its right.
      {"heading_to_the_window_edge", &form::kHeading, 96, kClientWidth - 16},
      {"link_to_the_window_edge", &form::kLink, 96, kClientWidth - 182},
      {"caption_at_144_dpi", &form::kDecimalsCaption, 144, 119 - 39},
      {"caption_at_192_dpi", &form::kDecimalsCaption, 192, 158 - 52},
  };
  for (const row& r : rows) EXPECT_EQ(room_to_the_right(*r.control, r.dpi), r.room) << r.name;
}

TEST(Faces, ChoiceTakesTheFirstCompleteFace) {
  // What a system says of each face: missing glyphs, or not installed.
  using Report = std::map<std::string, std::size_t>;
  struct row {
    const char* name;
    Report installed;
    std::vector<std::string> others;
    std::optional<std::string> chosen;
  };
  const row rows[] = {
      {"the_forms_face", {{kFace, 0}, {"WenQuanYi Micro Hei", 0}}, {}, kFace},
      {"first_installed",
       {{"Noto Sans CJK SC", 0}, {"WenQuanYi Zen Hei", 0}},
       {},
       "WenQuanYi Zen Hei"},
      // An installed face is not a face with every glyph.
      {"skips_an_incomplete_face",
       {{"Droid Sans Fallback", 1}, {"AR PL UMing CN", 0}},
       {},
       "AR PL UMing CN"},
      {"another_complete_face_of_the_system",
       {{"Droid Sans Fallback", 1}, {"Other Hei", 0}},
       {"Other Hei"},
       "Other Hei"},
      {"fewest_missing_when_none_is_complete",
       {{"SimSun", 3}, {"Droid Sans Fallback", 1}, {"Other Hei", 2}},
       {"Other Hei"},
       "Droid Sans Fallback"},
      {"nothing_installed", {}, {}, std::nullopt},
  };
  for (const row& r : rows) {
    const auto missing = [&r](std::string_view face) -> std::optional<std::size_t> {
      const auto found = r.installed.find(std::string(face));
      if (found == r.installed.end()) return std::nullopt;
      return found->second;
    };
    EXPECT_EQ(choose_face(missing, kFaces, r.others), r.chosen) << r.name;
  }
}

TEST(Faces, ListBeginsWithTheFormsFaceAndHoldsEachOnce) {
  EXPECT_STREQ(kFaces[0], kFace);
  std::vector<std::string_view> faces(std::begin(kFaces), std::end(kFaces));
  std::sort(faces.begin(), faces.end());
  EXPECT_EQ(std::adjacent_find(faces.begin(), faces.end()), faces.end());
  // The build writes the same list for the scripts and the page.
  std::ifstream written(TAVREL_FACES_FILE);
  std::vector<std::string> lines;
  for (std::string line; std::getline(written, line);) lines.push_back(line);
  EXPECT_EQ(lines, std::vector<std::string>(std::begin(kFaces), std::end(kFaces)));
}

TEST(Faces, CaptionCharactersAreEveryCaptionsOnce) {
  const std::u32string characters = caption_characters();
  for (const char32_t expected : std::u32string_view(U"关于保留小数:复制结果计算（每行）")) {
    EXPECT_EQ(std::count(characters.begin(), characters.end(), expected), 1)
        << static_cast<unsigned>(expected);
  }
  EXPECT_EQ(characters.size(), 23u);
}

TEST(Faces, ShownCaptionTakesTheFullWidthFormOfAMissingGlyph) {
  struct row {
    const char* name;
    std::u32string lacking;  // the characters the face has no glyph for
    std::string shown;
  };
  const row rows[] = {
      {"complete_face", U"", "保留小数:"},
      {"no_colon", U":", "保留小数："},
      // Neither form: the caption stays as it is.
      {"no_colon_of_either_width", U":：", "保留小数:"},
      {"missing_chinese_stays", U"保", "保留小数:"},
  };
  for (const row& r : rows) {
    const auto has_glyph = [&r](char32_t code) {
      return r.lacking.find(code) == std::u32string::npos;
    };
    EXPECT_EQ(shown_caption(form::kDecimalsCaption.text, has_glyph), r.shown) << r.name;
  }
}

}  // namespace
}  // namespace tavrel::app::window
