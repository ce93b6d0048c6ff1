// SPDX-License-Identifier: MIT
// What the main window is built from beyond the system's own controls: the fonts, the pictures
// as icons, and two small window classes, the picture box and the link.
#pragma once

#include <windows.h>

#include "app/window/form.h"
#include "app/window/pictures.h"

namespace tavrel::app::win32 {

// The window classes of the picture box and the link.
inline constexpr wchar_t kPictureBoxClass[] = L"TavrelPictureBox";
inline constexpr wchar_t kLinkClass[] = L"TavrelLink";

// The notification code that the link sends its parent in a WM_COMMAND when the left mouse
// button is pressed on it.
inline constexpr WORD kLinkPressed = 1;

// Returns one of the form's colours as the system takes it.
constexpr COLORREF system_colour(window::Colour colour) {
  return RGB(window::red(colour), window::green(colour), window::blue(colour));
}

// Registers the picture box and the link classes; returns false when that fails.
bool register_control_classes(HINSTANCE instance);

// Returns the controls' font, the form's face at the given character height in pixels, regular,
// with the default character set and proof quality.
HFONT make_font(int character_height);

// Returns the picture as an icon of side x side pixels (each pixel drawn as the nearest of the
// picture's) with its alpha channel, or null when it cannot be made.
HICON make_icon(const window::Picture& picture, int side = window::kPictureSide);

// Returns whether the system's high-contrast mode is on (SPI_GETHIGHCONTRAST); then the window
// takes the system's colours instead of the form's.
bool high_contrast();

// Replaces the system's answer to high_contrast(), for a test driver; null restores it.
void set_high_contrast_for_test(bool (*query)());

// Shows the icon (not owned) at the top-left corner of a picture box; null shows none.
void set_picture(HWND picture_box, HICON icon);

// Sets the link's font (not owned).
void set_link_font(HWND link, HFONT font);

}  // namespace tavrel::app::win32
