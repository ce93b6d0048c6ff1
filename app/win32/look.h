// SPDX-License-Identifier: MIT
// The form's face, colours and pictures as the system takes them, at the window's DPI, and what
// the system says of its own look (high contrast).
#pragma once

#include <windows.h>

#include <string>

#include "app/window/caption_fit.h"
#include "app/window/form.h"
#include "app/window/pictures.h"

namespace tavrel::app::win32 {

// What the system says of its look. The window asks through this interface, so that a test can
// answer what it cannot switch the system to.
class SystemLook {
 public:
  virtual ~SystemLook() = default;

  // Returns whether the system's high-contrast mode is on (SPI_GETHIGHCONTRAST); then the window
  // takes the system's colours instead of the form's.
  virtual bool high_contrast() const;
};

// Returns one of the form's colours as the system takes it.
constexpr COLORREF system_colour(window::Colour colour) {
  return RGB(window::red(colour), window::green(colour), window::blue(colour));
}

// Returns the dots per inch of the window (null: of the system), through Windows 10's calls
// where the system has them, else the screen's logical pixels per inch.
int dpi_of(HWND window);

// Returns the face the captions are drawn in, as the system answers for each face of
// window::kFaces (EnumFontFamiliesEx with the Chinese character set, then GetGlyphIndices): the
// first that is installed and has a glyph for every character of the captions; else another
// Chinese face of the system that has; else the listed face that lacks the fewest; else the
// form's face, for the system to stand in for.
std::wstring chosen_face();

// Returns the controls' font: the face (by default the form's) at the given character height in
// pixels, regular, with the Chinese (GB2312) character set and proof quality.
HFONT make_font(int character_height, const std::wstring& face = {});

// Returns the picture as an icon of side x side pixels (each pixel drawn as the nearest of the
// picture's) with its alpha channel, or null when it cannot be made.
HICON make_icon(const window::Picture& picture, int side = window::kPictureSide);

// The fonts and pictures of the window at one DPI: every size of the form is a pixel at 96 dpi,
// scaled by dpi / 96, and the captions fitted to the chosen face (window::fit_captions). Each is
// freed with it.
class DpiLook {
 public:
  DpiLook(HINSTANCE instance, int dpi);
  ~DpiLook();
  DpiLook(const DpiLook&) = delete;
  DpiLook& operator=(const DpiLook&) = delete;

  int dpi() const { return m_dpi; }
  // A length of the form in pixels at this DPI, and back.
  int scaled(int form_pixels) const { return MulDiv(form_pixels, m_dpi, 96); }
  int unscaled(int pixels) const { return MulDiv(pixels, 96, m_dpi); }

  // The place of a control and the caption it shows, as fitted to the chosen face.
  const window::Rect& place(const window::Control& control) const { return m_fitted.rect(control); }
  std::wstring caption(const window::Control& control) const;

  HFONT font() const { return m_font; }
  HFONT link_font() const { return m_link_font; }
  HICON small_icon() const { return m_small_icon; }
  HICON big_icon() const { return m_big_icon; }
  HICON decimals_symbol() const { return m_symbol; }

 private:
  int m_dpi;
  std::wstring m_face;
  window::FittedForm m_fitted;
  HFONT m_font;
  HFONT m_link_font;
  HICON m_small_icon;
  HICON m_big_icon;
  HICON m_symbol;
};

// Sets the text and background colours of an edit box or of a label (or the panel) drawing on
// dc and returns the brush of its background: the form's colours, or in high contrast the
// system's. edit_box_brush is a brush of the form's edit box colour.
HBRUSH control_colours(HDC dc, bool edit_box, bool high_contrast, HBRUSH edit_box_brush);

}  // namespace tavrel::app::win32
