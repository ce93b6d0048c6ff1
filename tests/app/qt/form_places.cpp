// SPDX-License-Identifier: MIT
// Test helper: prints the places of the window's controls from the form, in the window's client
// area, one control a line: "<key> <left> <top> <width> <height>", for the X server tests to
// click and to find the controls by. The decimal places panel's controls are moved by the
// panel's place.
// Usage: tavrel_form_places
#include <cstdio>

#include "app/window/form.h"

namespace {

namespace form = tavrel::app::window::form;
using tavrel::app::window::Control;

void print_place(const char* key, const Control& control, int dx = 0, int dy = 0) {
  std::printf("%s %d %d %d %d\n", key, control.rect.left + dx, control.rect.top + dy,
              control.rect.width, control.rect.height);
}

}  // namespace

int main() {
  print_place("input", form::kInput);
  print_place("result", form::kResult);
  print_place("calculate", form::kCalculate);
  print_place("copy", form::kCopy);
  print_place("heading", form::kHeading);
  print_place("link", form::kLink);
  print_place("decimals_panel", form::kDecimalsPanel);
  const int dx = form::kDecimalsPanel.rect.left;
  const int dy = form::kDecimalsPanel.rect.top;
  print_place("decimals", form::kDecimals, dx, dy);
  print_place("decimals_caption", form::kDecimalsCaption, dx, dy);
  print_place("decimals_symbol", form::kDecimalsSymbol, dx, dy);
  return 0;
}
