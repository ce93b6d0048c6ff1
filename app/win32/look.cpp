// SPDX-License-Identifier: MIT
#include "app/win32/look.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/win32/utf8.h"

namespace tavrel::app::win32 {
namespace {

// The program's icon (resource 1) at the size, or the window icon's picture drawn at it.
HICON program_icon(HINSTANCE instance, int side) {
  if (auto icon = static_cast<HICON>(
          LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, side, side, LR_DEFAULTCOLOR))) {
    return icon;
  }
  return make_icon(window::window_icon(), side);
}

}  // namespace

bool SystemLook::high_contrast() const {
  HIGHCONTRASTW setting{};
  setting.cbSize = sizeof setting;
  return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof setting, &setting, 0) != 0 &&
         (setting.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

int dpi_of(HWND window) {
  using DpiForWindow = UINT(WINAPI*)(HWND);
  using DpiForSystem = UINT(WINAPI*)();
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  UINT dpi = 0;
  if (window != nullptr) {
    if (auto for_window = reinterpret_cast<DpiForWindow>(
            reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")))) {
      dpi = for_window(window);
    }
  } else if (auto for_system = reinterpret_cast<DpiForSystem>(
                 reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForSystem")))) {
    dpi = for_system();
  }
  if (dpi == 0) {
    HDC screen = GetDC(nullptr);
    dpi = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSX));
    ReleaseDC(nullptr, screen);
  }
  return dpi > 0 ? static_cast<int>(dpi) : 96;
}

HFONT make_font(int character_height) {
  // A negative height asks for the character height, without the internal leading. The Chinese
  // character set lets the system choose a face that holds the captions where the form's face
  // is missing; the default set would draw them as empty boxes.
  return CreateFontW(-character_height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY,
                     DEFAULT_PITCH | FF_DONTCARE, from_utf8(window::kFace).c_str());
}

HICON make_icon(const window::Picture& picture, int side) {
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = side;
  header.bV5Height = -side;  // top-down rows, as the picture holds them
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<const BITMAPINFO*>(&header),
                                    DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (colour == nullptr) return nullptr;
  // 0xAARRGGBB is the DIB's own layout; the icon takes straight, not premultiplied, alpha.
  const std::vector<std::uint32_t> pixels = window::enlarged(picture, side);
  std::copy(pixels.begin(), pixels.end(), static_cast<std::uint32_t*>(bits));
  GdiFlush();
  // The mask is unused where the colour bitmap has alpha, but an icon needs one.
  HBITMAP mask = CreateBitmap(side, side, 1, 1, nullptr);
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmMask = mask;
  info.hbmColor = colour;
  HICON icon = mask != nullptr ? CreateIconIndirect(&info) : nullptr;
  DeleteObject(colour);
  if (mask != nullptr) DeleteObject(mask);
  return icon;
}

DpiLook::DpiLook(HINSTANCE instance, int dpi)
    : m_dpi(dpi),
      m_font(make_font(scaled(window::kTextHeight))),
      m_link_font(make_font(scaled(window::kLinkTextHeight))),
      m_small_icon(program_icon(instance, scaled(16))),
      m_big_icon(program_icon(instance, scaled(32))),
      m_symbol(make_icon(window::decimals_symbol(), scaled(window::kPictureSide))) {}

DpiLook::~DpiLook() {
  for (HFONT font : {m_font, m_link_font}) {
    if (font != nullptr) DeleteObject(font);
  }
  for (HICON icon : {m_small_icon, m_big_icon, m_symbol}) {
    if (icon != nullptr) DestroyIcon(icon);
  }
}

HBRUSH control_colours(HDC dc, bool edit_box, bool high_contrast, HBRUSH edit_box_brush) {
  // In high contrast, the system's colours: window text on the window colour in the edit boxes,
  // button text on the button face for the labels and the panel.
  if (high_contrast) {
    SetTextColor(dc, GetSysColor(edit_box ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
    SetBkColor(dc, GetSysColor(edit_box ? COLOR_WINDOW : COLOR_BTNFACE));
    return GetSysColorBrush(edit_box ? COLOR_WINDOW : COLOR_BTNFACE);
  }
  // Edit boxes: the form's text colour on its edit box colour. Labels: the text colour on the
  // button-face colour.
  SetTextColor(dc, system_colour(window::kTextColour));
  if (edit_box) {
    SetBkColor(dc, system_colour(window::kEditBoxColour));
    return edit_box_brush;
  }
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  return GetSysColorBrush(COLOR_BTNFACE);
}

}  // namespace tavrel::app::win32
