// SPDX-License-Identifier: MIT
#include "app/win32/look.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <optional>
#include <string_view>
#include <vector>

#include "app/win32/utf8.h"
#include "app/window/faces.h"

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

// A memory DC with a font selected; the font is deleted with it.
class FontDc {
 public:
  explicit FontDc(HFONT font)
      : m_dc(CreateCompatibleDC(nullptr)), m_font(font), m_old(SelectObject(m_dc, font)) {}
  ~FontDc() {
    SelectObject(m_dc, m_old);
    DeleteDC(m_dc);
    if (m_font != nullptr) DeleteObject(m_font);
  }
  FontDc(const FontDc&) = delete;
  FontDc& operator=(const FontDc&) = delete;

  // Returns whether the font has a glyph for the character (one UTF-16 unit: the captions'
  // characters all are).
  bool has_glyph(char32_t code) const {
    const auto unit = static_cast<wchar_t>(code);
    WORD glyph = 0xFFFF;
    return code <= 0xFFFF &&
           GetGlyphIndicesW(m_dc, &unit, 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS) != GDI_ERROR &&
           glyph != 0xFFFF;
  }
  int width_of(const std::wstring& text) const {
    SIZE extent{};
    GetTextExtentPoint32W(m_dc, text.c_str(), static_cast<int>(text.size()), &extent);
    return extent.cx;
  }

 private:
  HDC m_dc;
  HFONT m_font;
  HGDIOBJ m_old;
};

int CALLBACK note_found(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

int CALLBACK note_face(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM faces) {
  auto& names = *reinterpret_cast<std::vector<std::string>*>(faces);
  // "@" names the same face turned for vertical text.
  const std::string name = to_utf8(font->lfFaceName);
  if (font->lfFaceName[0] != L'@' && std::find(names.begin(), names.end(), name) == names.end()) {
    names.push_back(name);
  }
  return 1;
}

// Returns the Chinese (GB2312) faces the system has of this name, or all of them for "".
LOGFONTW chinese_faces(const std::wstring& face) {
  LOGFONTW wanted{};
  wanted.lfCharSet = GB2312_CHARSET;
  wcsncpy(wanted.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  return wanted;
}

std::optional<std::size_t> missing_glyphs(HDC screen, const std::wstring& face) {
  LOGFONTW wanted = chinese_faces(face);
  bool found = false;
  EnumFontFamiliesExW(screen, &wanted, &note_found, reinterpret_cast<LPARAM>(&found), 0);
  if (!found) return std::nullopt;
  const FontDc font(make_font(window::kTextHeight, face));
  const std::u32string characters = window::caption_characters();
  return static_cast<std::size_t>(
      std::count_if(characters.begin(), characters.end(),
                    [&font](char32_t code) { return !font.has_glyph(code); }));
}

// The buttons draw a frame and a focus rectangle around their caption.
bool is_button(const window::Control& control) {
  return &control == &window::form::kCopy || &control == &window::form::kCalculate;
}

std::wstring shown_caption(const window::Control& control, const FontDc& font) {
  return from_utf8(
      window::shown_caption(control.text, [&font](char32_t code) { return font.has_glyph(code); }));
}

window::FittedForm fitted_form(const std::wstring& face, int dpi) {
  return window::fit_captions(
      [&face, dpi](const window::Control& control, int height) {
        const FontDc font(make_font(height, face));
        const int frame = is_button(control) ? 2 * MulDiv(4, dpi, 96) : 0;
        return font.width_of(shown_caption(control, font)) + frame;
      },
      dpi);
}

}  // namespace

std::wstring chosen_face() {
  HDC screen = GetDC(nullptr);
  std::vector<std::string> others;
  LOGFONTW every = chinese_faces(L"");
  EnumFontFamiliesExW(screen, &every, &note_face, reinterpret_cast<LPARAM>(&others), 0);
  const std::optional<std::string> chosen = window::choose_face(
      [screen](std::string_view face) { return missing_glyphs(screen, from_utf8(face)); },
      window::kFaces, others);
  ReleaseDC(nullptr, screen);
  return from_utf8(chosen.value_or(window::kFace));
}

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

HFONT make_font(int character_height, const std::wstring& face) {
  // A negative height asks for the character height, without the internal leading. The Chinese
  // character set lets the system choose a face that holds the captions where the form's face
  // is missing; the default set would draw them as empty boxes.
  return CreateFontW(-character_height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY,
                     DEFAULT_PITCH | FF_DONTCARE,
                     face.empty() ? from_utf8(window::kFace).c_str() : face.c_str());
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
      m_face(chosen_face()),
      m_fitted(fitted_form(m_face, dpi)),
      m_font(make_font(m_fitted.text_height, m_face)),
      m_link_font(make_font(m_fitted.link_text_height, m_face)),
      m_small_icon(program_icon(instance, scaled(16))),
      m_big_icon(program_icon(instance, scaled(32))),
      m_symbol(make_icon(window::decimals_symbol(), scaled(window::kPictureSide))) {}

std::wstring DpiLook::caption(const window::Control& control) const {
  const FontDc font(make_font(
      &control == &window::form::kLink ? m_fitted.link_text_height : m_fitted.text_height, m_face));
  return shown_caption(control, font);
}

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
