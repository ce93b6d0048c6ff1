// SPDX-License-Identifier: MIT
// What the main window is built from beyond the system's own controls: two small window classes,
// the picture box and the link; and the sizes of controls.
#pragma once

#include <windows.h>

namespace tavrel::app::win32 {

// The window classes of the picture box and the link.
inline constexpr wchar_t kPictureBoxClass[] = L"TavrelPictureBox";
inline constexpr wchar_t kLinkClass[] = L"TavrelLink";

// The notification code that the link sends its parent in a WM_COMMAND when the left mouse
// button is pressed on it.
inline constexpr WORD kLinkPressed = 1;

// Sets a control's width and height; it keeps its place.
void resize(HWND control, int width, int height);

// Returns a control's width or height.
int width_of(HWND control);
int height_of(HWND control);

// Registers the picture box and the link classes; returns false when that fails.
bool register_control_classes(HINSTANCE instance);

// Shows the icon (not owned) at the top-left corner of a picture box; null shows none.
void set_picture(HWND picture_box, HICON icon);

// Sets the link's font (not owned).
void set_link_font(HWND link, HFONT font);

// Sets whether the link draws in the system's high-contrast colours or in the form's.
void set_link_high_contrast(HWND link, bool high_contrast);

}  // namespace tavrel::app::win32
