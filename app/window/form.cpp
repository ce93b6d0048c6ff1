// SPDX-License-Identifier: MIT
#include "app/window/form.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "text/line_ends.h"

namespace tavrel::app::window {

std::optional<text::Text> clipboard_text(std::string_view result, std::string_view line_end) {
  if (text::compare(result, "") == 0) return std::nullopt;
  // Only a Unix line end changes the text. Otherwise the result's CR LF goes to the clipboard as
  // it stands.
  return line_end == kUnixLineEnd ? text::crlf_to_lf(result) : text::Text(result);
}

const char* accessible_name(std::string_view name) {
  // Entries in kAccessibleNames are searched first, so they win over a caption. An unknown name
  // gives "".
  for (const AccessibleName& entry : form::kAccessibleNames) {
    if (name == entry.control->name) return entry.name;
  }
  for (const Control* control : form::kControls) {
    if (name == control->name) return control->text;
  }
  return "";
}

bool drags_window(std::string_view name) {
  if (name == form::kWindow) return true;
  return std::any_of(std::begin(form::kDragTargets), std::end(form::kDragTargets),
                     [name](const Control* control) { return name == control->name; });
}

const Control& next_tab_stop(std::string_view name, bool backwards) {
  constexpr auto count = static_cast<std::ptrdiff_t>(std::size(form::kTabOrder));
  const auto* begin = std::begin(form::kTabOrder);
  const auto* found =
      std::find_if(begin, std::end(form::kTabOrder),
                   [name](const Control* control) { return name == control->name; });
  // From a name outside the tab order, forward gives kInput and backwards gives kResult.
  if (found == std::end(form::kTabOrder))
    return backwards ? *form::kTabOrder[count - 1] : *begin[0];
  const std::ptrdiff_t at = found - begin;
  // Adding count - 1 steps back one place without going below zero. From kInput (0) backwards, (0
  // + 4) % 5 = 4 gives kResult. From kResult (4) forward, 5 % 5 = 0 gives kInput.
  return *form::kTabOrder[(at + (backwards ? count - 1 : 1)) % count];
}

int centred(int screen_extent, int window_extent) {
  // For example, 1920 and 406 give 757. A screen smaller than the window gives a negative place.
  return (screen_extent - window_extent) / 2;
}

int control_extent(double value) {
  // A comparison with NaN is false, so the negated test catches it along with 0 and negatives.
  if (!(value > 0)) return 0;  // NaN as well
  if (value > kMaxExtent) return kMaxExtent;
  return static_cast<int>(std::trunc(value));
}

BoxLayout layout_rule(int client_width, int client_height, int result_top) {
  // Working in double lets any client size go through control_extent's clamps. For example, 396 x
  // 372 with result_top 216 gives 392, 392 and 152.
  const double w = client_width;
  const double h = client_height;
  return {control_extent(w - 4), control_extent(w - 4), control_extent(h - result_top - 4)};
}

}  // namespace tavrel::app::window
