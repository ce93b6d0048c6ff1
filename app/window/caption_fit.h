// SPDX-License-Identifier: MIT
// The rule that keeps every caption whole, whatever face draws it: a caption wider than its
// control widens the control into the free room on its right, up to the next control; where
// that room is too narrow, the font steps down a pixel at a time until every caption fits.
#pragma once

#include <array>
#include <functional>
#include <iterator>

#include "app/window/form.h"

namespace tavrel::app::window {

// Returns a length of the form in pixels at dpi (every length of the form is a pixel at 96 dpi),
// rounded half away from zero as Windows' MulDiv rounds.
int scaled_to(int form_pixels, int dpi);

// The width in pixels that a control's caption needs when drawn at this character height (in
// pixels at the DPI being fitted), as the toolkit measures it: the text in the face the window
// draws it in, with whatever the control draws around it (a button's frame).
using CaptionWidth = std::function<int(const Control& control, int text_height)>;

// The form as a window lays it out at one DPI once its captions are fitted.
struct FittedForm {
  int dpi = 96;
  // The character heights of the controls' font and of the link's, in pixels at dpi.
  int text_height = 0;
  int link_text_height = 0;
  // The place of each control of form::kControls, in that order, in its parent's client area,
  // in pixels at dpi.
  std::array<Rect, std::size(form::kControls)> rects{};

  // Returns the place of a control of form::kControls.
  const Rect& rect(const Control& control) const;
};

// Returns the room a control has to the right at dpi: the width from its left edge to the
// nearest control of the same parent that begins at or after its right edge and shares some of
// its rows, or else to its parent's right edge (the window's client area as the form has it).
int room_to_the_right(const Control& control, int dpi);

// Returns the form at dpi with every caption fitted: each control keeps its scaled place, except
// that a caption wider than its control widens the control to the caption's width where its room
// to the right allows; where it does not, the font of that caption (the controls' or the link's)
// steps down a pixel and the captions of that font are measured again, down to three quarters
// of its height, where the controls take all their room.
FittedForm fit_captions(const CaptionWidth& width, int dpi = 96);

}  // namespace tavrel::app::window
