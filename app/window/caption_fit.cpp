// SPDX-License-Identifier: MIT
#include "app/window/caption_fit.h"

#include <algorithm>
#include <cstddef>

namespace tavrel::app::window {
namespace {

// The controls that lie in the decimal places panel's client area; the others lie in the
// window's.
constexpr const Control* kPanelControls[] = {&form::kDecimals, &form::kDecimalsCaption,
                                             &form::kDecimalsSymbol};

// Null stands for the window's client area; comparing parents groups controls by the area they lie
// in, and only the three panel controls share the panel.
const Control* parent_of(const Control& control) {
  return std::find(std::begin(kPanelControls), std::end(kPanelControls), &control) !=
                 std::end(kPanelControls)
             ? &form::kDecimalsPanel
             : nullptr;
}

// The position that indexes FittedForm::rects; a control outside form::kControls gives the array's
// size.
std::size_t index_of(const Control& control) {
  return static_cast<std::size_t>(
      std::find(std::begin(form::kControls), std::end(form::kControls), &control) -
      std::begin(form::kControls));
}

// Vertical spans overlap as half-open ranges: one ending at row 10 and one starting at 10 share
// none.
bool shares_rows(const Rect& a, const Rect& b) {
  return a.top < b.top + b.height && b.top < a.top + a.height;
}

Rect scaled_rect(const Rect& rect, int dpi) {
  return {scaled_to(rect.left, dpi), scaled_to(rect.top, dpi), scaled_to(rect.width, dpi),
          scaled_to(rect.height, dpi)};
}

// Fits the captions drawn at the font of base_height (in pixels at dpi) of the controls for
// which in_group holds; returns the height they take.
template <typename InGroup>
int fit_group(FittedForm& fitted, const CaptionWidth& width, int base_height, InGroup in_group) {
  // Steps stop at three quarters of the base height, never below 1: a base of 13 tries 13 down to
  // 9.
  const int floor = std::max(1, base_height * 3 / 4);
  for (int height = base_height;; --height) {
    bool all_fit = true;
    for (const Control* control : form::kControls) {
      if (*control->text == '\0' || !in_group(*control)) continue;
      Rect& rect = fitted.rects[index_of(*control)];
      // Reset each pass, so widening found at a taller height does not carry into a shorter one.
      rect.width = scaled_to(control->rect.width, fitted.dpi);
      const int needed = width(*control, height);
      if (needed <= rect.width) continue;
      const int room = room_to_the_right(*control, fitted.dpi);
      if (needed > room) all_fit = false;
      // At the floor the loop returns with these capped widths, even when a caption needs more.
      rect.width = std::min(needed, room);
    }
    if (all_fit || height <= floor) return height;
  }
}

}  // namespace

int scaled_to(int form_pixels, int dpi) {
  // The 64-bit product cannot overflow; 7 at 120 dpi is (840 + 48) / 96 = 9, and -7 gives -9.
  const long long product = static_cast<long long>(form_pixels) * dpi;
  return static_cast<int>(product >= 0 ? (product + 48) / 96 : (product - 48) / 96);
}

const Rect& FittedForm::rect(const Control& control) const {
  return rects[index_of(control)];
}

int room_to_the_right(const Control& control, int dpi) {
  const Control* parent = parent_of(control);
  int right = parent != nullptr ? parent->rect.width : kClientWidth;
  const int own_right = control.rect.left + control.rect.width;
  for (const Control* other : form::kControls) {
    if (other == &control || parent_of(*other) != parent) continue;
    if (other->rect.left >= own_right && shares_rows(other->rect, control.rect)) {
      right = std::min(right, other->rect.left);
    }
  }
  // Both edges are scaled separately, so the room ends exactly where the neighbour's scaled rect
  // begins.
  return scaled_to(right, dpi) - scaled_to(control.rect.left, dpi);
}

FittedForm fit_captions(const CaptionWidth& width, int dpi) {
  FittedForm fitted;
  fitted.dpi = dpi;
  for (std::size_t i = 0; i < std::size(form::kControls); ++i) {
    fitted.rects[i] = scaled_rect(form::kControls[i]->rect, dpi);
  }
  const auto is_link = [](const Control& control) { return &control == &form::kLink; };
  // The link's font is fitted apart from the others, so stepping one down leaves the other's
  // height alone.
  fitted.text_height = fit_group(fitted, width, scaled_to(kTextHeight, dpi),
                                 [&](const Control& control) { return !is_link(control); });
  fitted.link_text_height = fit_group(fitted, width, scaled_to(kLinkTextHeight, dpi), is_link);
  return fitted;
}

}  // namespace tavrel::app::window
