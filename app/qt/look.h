// SPDX-License-Identifier: MIT
// The form's face and colours as the toolkit takes them, and what stands in for the face where
// it is not installed.
#pragma once

#include <QColor>
#include <QFont>

#include "app/window/form.h"

namespace tavrel::app::qt {

// Maps the form's face to installed faces that hold the Chinese captions, in order of preference;
// calling it again changes nothing.
void install_font_substitutions();

// Returns the form's face at the given character height in pixels: regular, not italic, not
// underlined.
QFont control_font(int pixel_size);

// Returns one of the form's colours.
inline QColor form_colour(window::Colour colour) {
  return QColor(window::red(colour), window::green(colour), window::blue(colour));
}

}  // namespace tavrel::app::qt
