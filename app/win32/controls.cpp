// SPDX-License-Identifier: MIT
#include "app/win32/controls.h"

#include <iterator>

#include "app/win32/look.h"

namespace tavrel::app::win32 {
namespace {

// The window's extra bytes: a picture box keeps its icon, the link its font, whether the mouse
// is over it and whether it draws in high contrast.
constexpr int kPictureSlot = 0;
// These share offset 0 with kPictureSlot because each window class has its own extra bytes: one
// LONG_PTR for a picture box, three for a link, as register_control_classes asks.
constexpr int kLinkFontSlot = 0;
constexpr int kLinkHoverSlot = sizeof(LONG_PTR);
constexpr int kLinkContrastSlot = 2 * sizeof(LONG_PTR);

// BeginPaint and EndPaint run even without an icon, so the area is validated and WM_PAINT does not
// come again.
void paint_picture_box(HWND box) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(box, &paint);
  if (auto icon = reinterpret_cast<HICON>(GetWindowLongPtrW(box, kPictureSlot))) {
    DrawIconEx(dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);  // at the icon's own size
  }
  EndPaint(box, &paint);
}

LRESULT CALLBACK picture_box_proc(HWND box, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT:
      paint_picture_box(box);
      return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
      // The panel's own controls ask it for their colours: the window's answer holds for them.
      return SendMessageW(GetParent(box), message, wparam, lparam);
    // Command notifications of the box's own controls go on to its parent, so the window handles
    // them as if the controls were its own.
    case WM_COMMAND:
      return SendMessageW(GetParent(box), message, wparam, lparam);
    default:
      return DefWindowProcW(box, message, wparam, lparam);
  }
}

bool link_hovered(HWND link) {
  return GetWindowLongPtrW(link, kLinkHoverSlot) != 0;
}

void set_link_hovered(HWND link, bool hovered) {
  // Repaints only when the state changes, not on every mouse move over the link.
  if (link_hovered(link) == hovered) return;
  SetWindowLongPtrW(link, kLinkHoverSlot, hovered ? 1 : 0);
  InvalidateRect(link, nullptr, TRUE);
}

void paint_link(HWND link) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(link, &paint);
  RECT area;
  GetClientRect(link, &area);
  // A longer caption is cut to 63 characters; length is what GetWindowTextW copied.
  wchar_t caption[64] = {};
  const int length = GetWindowTextW(link, caption, static_cast<int>(std::size(caption)));
  const auto font = reinterpret_cast<HFONT>(GetWindowLongPtrW(link, kLinkFontSlot));
  // Without a set font the DC's default draws; the old font is put back before EndPaint so the DC
  // is returned as it came.
  const HGDIOBJ old_font = font != nullptr ? SelectObject(dc, font) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  // In high contrast the system's link colours take the place of the form's own.
  if (GetWindowLongPtrW(link, kLinkContrastSlot) != 0) {
    SetTextColor(dc, GetSysColor(link_hovered(link) ? COLOR_HIGHLIGHT : COLOR_HOTLIGHT));
  } else {
    SetTextColor(
        dc, system_colour(link_hovered(link) ? window::kLinkHoverColour : window::kLinkColour));
  }
  DrawTextW(dc, caption, length, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (old_font != nullptr) SelectObject(dc, old_font);
  EndPaint(link, &paint);
}

LRESULT CALLBACK link_proc(HWND link, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT:
      paint_link(link);
      return 0;
    case WM_SETCURSOR:
      SetCursor(LoadCursorW(nullptr, IDC_HAND));
      return TRUE;
    case WM_MOUSEMOVE: {
      // TME_LEAVE posts one WM_MOUSELEAVE and then ends the tracking; the hover flag going false
      // on leave makes the next move ask for it again.
      if (!link_hovered(link)) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, link, 0};
        TrackMouseEvent(&track);
      }
      set_link_hovered(link, true);
      return 0;
    }
    case WM_MOUSELEAVE:
      set_link_hovered(link, false);
      return 0;
    // The parent gets WM_COMMAND with the link's control ID, kLinkPressed as the notification code
    // and the link's handle in lparam.
    case WM_LBUTTONDOWN:
      // The handler runs before the press goes on to the link, which does nothing with it.
      SendMessageW(GetParent(link), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(link), kLinkPressed),
                   reinterpret_cast<LPARAM>(link));
      return 0;
    default:
      return DefWindowProcW(link, message, wparam, lparam);
  }
}

// CS_HREDRAW and CS_VREDRAW repaint the whole control on each resize, so the centred caption is
// drawn afresh; the background uses the system colour convention of index plus one.
bool register_class(HINSTANCE instance, const wchar_t* name, WNDPROC procedure, int extra,
                    HCURSOR cursor) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  window_class.lpfnWndProc = procedure;
  window_class.cbWndExtra = extra;
  window_class.hInstance = instance;
  window_class.hCursor = cursor;
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = name;
  return RegisterClassExW(&window_class) != 0;
}

// GetWindowRect gives screen coordinates; MapWindowPoints takes the RECT as two POINTs and turns
// it into the parent's client coordinates.
RECT place_in_parent(HWND control) {
  RECT rect;
  GetWindowRect(control, &rect);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

}  // namespace

// Changes the size only: position, stacking order and activation stay as they are.
void resize(HWND control, int width, int height) {
  SetWindowPos(control, nullptr, 0, 0, width, height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

// Measures the whole window rectangle, its border included.
int width_of(HWND control) {
  const RECT rect = place_in_parent(control);
  return rect.right - rect.left;
}

int height_of(HWND control) {
  const RECT rect = place_in_parent(control);
  return rect.bottom - rect.top;
}

// The && stops at the first failure, so the link class is not registered when the picture box's
// fails; both must succeed before either control is created.
bool register_control_classes(HINSTANCE instance) {
  const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  return register_class(instance, kPictureBoxClass, &picture_box_proc, sizeof(LONG_PTR), arrow) &&
         register_class(instance, kLinkClass, &link_proc, 3 * sizeof(LONG_PTR),
                        LoadCursorW(nullptr, IDC_HAND));
}

// The box only keeps the handle and never destroys the icon: its owner must keep it alive while
// the box shows it.
void set_picture(HWND picture_box, HICON icon) {
  SetWindowLongPtrW(picture_box, kPictureSlot, reinterpret_cast<LONG_PTR>(icon));
  InvalidateRect(picture_box, nullptr, TRUE);
}

// As with the picture box, the link keeps only the handle; the font must outlive its use here.
void set_link_font(HWND link, HFONT font) {
  SetWindowLongPtrW(link, kLinkFontSlot, reinterpret_cast<LONG_PTR>(font));
  InvalidateRect(link, nullptr, TRUE);
}

// Invalidates so the link repaints at once in the colours of the new mode.
void set_link_high_contrast(HWND link, bool high_contrast) {
  SetWindowLongPtrW(link, kLinkContrastSlot, high_contrast ? 1 : 0);
  InvalidateRect(link, nullptr, TRUE);
}

}  // namespace tavrel::app::win32
