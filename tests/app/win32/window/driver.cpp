// SPDX-License-Identifier: MIT
// The window program for the tests: the same start sequence, message loop and end sequence as
// tavrel.exe, with hooks that report what happens on standard output. Its one argument names an
// action to take once the message loop runs:
//   (none)                  none; "shutdown" is written when the shutdown routine runs
//   close                   close the window
//   minimise                write the two boxes' sizes shown, minimised and restored, then close
//   places                  write each control's place in the window's client area, as the
//                           form gives it at the window's DPI: "<name> <left> <top> <width>
//                           <height>" a line (names below), then close
//   geometry                write "dpi <dpi>", then each control's place as the window has it,
//                           "rect <name> <left> <top> <width> <height>", and the font heights,
//                           "font <name> <height>", then close
//   dpi-change              tell the window that it moved to a screen of 144 dpi, with the
//                           suggested rectangle of that DPI (WM_DPICHANGED), then write as
//                           geometry does, and close
//   focus                   put the focus in the decimal places box, let another window take the
//                           activation and give it back, then minimise and restore; write
//                           "after <step>: <name of the focused control>", then close
//   contrast                with a black system scheme, write the colours the window gives an
//                           edit box and a label ("<state> edit|label <text> <back>", RRGGBB)
//                           with high contrast off and on, then close
//   accessibility           write what annotating the controls answered, and the input box's
//                           name as a screen reader reads it when the system gives one
//   ime                     type into the decimal places box through an input method's
//                           messages: "12a3" as WM_IME_CHAR, then "4ｘ5" composed and committed
//                           (WM_IME_COMPOSITION with its result string); write
//                           "<step>: <the box's text>" after each, then close
//   fatal:<code>:<message>  raise a fatal error
//   keep-fatal              with keeping on (in %LOCALAPPDATA%\Tavrel), type "fatal 6*7" into the
//                           input box, then raise a fatal error at once: the fatal path keeps it
//   oom                     ask for more memory than can be had
// A fatal report is written to standard output, then shown in its box, which the driver closes
// at once after writing the box's caption as "box: <caption>".
#include <windows.h>

#include <shellapi.h>

#include <imm.h>
#include <oleacc.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app/core/fatal_error.h"
#include "app/win32/controls.h"
#include "app/win32/edit_boxes.h"
#include "app/win32/main_window.h"
#include "app/win32/program.h"
#include "app/win32/utf8.h"
#include "app/window/form.h"
#include "support/fatal_action.h"

namespace {

std::string g_action;
void* volatile g_kept = nullptr;

// Returns the program's first argument in UTF-8: main's own arguments are in the ANSI code page,
// which cannot hold the Chinese of a fatal message.
std::string first_argument() {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  std::string utf8;
  if (arguments != nullptr && count > 1) {
    char bytes[1024] = {};
    WideCharToMultiByte(CP_UTF8, 0, arguments[1], -1, bytes, sizeof bytes, nullptr, nullptr);
    utf8 = bytes;
  }
  LocalFree(arguments);
  return utf8;
}

void write_out(std::string_view bytes) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()),
            &written, nullptr);
}

BOOL CALLBACK close_if_report_box(HWND window, LPARAM) {
  wchar_t caption[64] = {};
  GetWindowTextW(window, caption, 64);
  if (std::wstring_view(caption) != L"错误" || !IsWindowVisible(window)) return TRUE;
  char utf8[256] = {};
  WideCharToMultiByte(CP_UTF8, 0, caption, -1, utf8, sizeof utf8, nullptr, nullptr);
  write_out("box: ");
  write_out(utf8);
  write_out("\n");
  PostMessageW(window, WM_COMMAND, IDOK, 0);
  return FALSE;
}

void CALLBACK close_report_box(HWND, UINT, UINT_PTR timer, DWORD) {
  if (!EnumThreadWindows(GetCurrentThreadId(), &close_if_report_box, 0)) {
    KillTimer(nullptr, timer);
  }
}

void show_fatal_report_for_test(const char* report_utf8) {
  write_out(report_utf8);  // before the box: it must get out even when memory has run out
  SetTimer(nullptr, 0, 50, &close_report_box);
  tavrel::app::win32::show_fatal_report(report_utf8);
}

tavrel::app::win32::MainWindow* g_window = nullptr;

// Writes "<state>: <input width>x<height> <result width>x<height>".
void write_box_sizes(const char* state) {
  RECT input;
  RECT result;
  GetWindowRect(g_window->input_box(), &input);
  GetWindowRect(g_window->result_box(), &result);
  char line[128];
  std::snprintf(line, sizeof line, "%s: %ldx%ld %ldx%ld\n", state, input.right - input.left,
                input.bottom - input.top, result.right - result.left, result.bottom - result.top);
  write_out(line);
}

// A control of the form by the name the X-server test uses.
struct NamedControl {
  const char* name;
  const tavrel::app::window::Control* control;
};

// The form's controls that are windows, by the names the test uses.
const NamedControl kAll[] = {
    {"link", &tavrel::app::window::form::kLink},
    {"decimals", &tavrel::app::window::form::kDecimals},
    {"caption", &tavrel::app::window::form::kDecimalsCaption},
    {"symbol", &tavrel::app::window::form::kDecimalsSymbol},
    {"panel", &tavrel::app::window::form::kDecimalsPanel},
    {"copy", &tavrel::app::window::form::kCopy},
    {"heading", &tavrel::app::window::form::kHeading},
    {"result", &tavrel::app::window::form::kResult},
    {"calculate", &tavrel::app::window::form::kCalculate},
    {"input", &tavrel::app::window::form::kInput},
};

// Writes the places of the form's controls in the window's client area, in pixels at its DPI.
void write_places(HWND window) {
  const int dpi = static_cast<int>(GetDpiForWindow(window));
  for (const NamedControl& named : kAll) {
    const auto& rect = named.control->rect;
    int left = rect.left;
    int top = rect.top;
    for (const auto* parent = named.control->parent; parent != nullptr; parent = parent->parent) {
      left += parent->rect.left;
      top += parent->rect.top;
    }
    char line[128];
    std::snprintf(line, sizeof line, "%s %d %d %d %d\n", named.name, MulDiv(left, dpi, 96),
                  MulDiv(top, dpi, 96), MulDiv(rect.width, dpi, 96), MulDiv(rect.height, dpi, 96));
    write_out(line);
  }
}

const char* name_of(HWND handle) {
  for (const NamedControl& named : kAll) {
    if (g_window->handle_of(*named.control) == handle) return named.name;
  }
  return handle == g_window->window() ? "window" : "none";
}

void write_geometry(HWND window) {
  char line[160];
  std::snprintf(line, sizeof line, "dpi %d\n", g_window->dpi());
  write_out(line);
  for (const NamedControl& named : kAll) {
    HWND handle = g_window->handle_of(*named.control);
    RECT rect;
    GetWindowRect(handle, &rect);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
    std::snprintf(line, sizeof line, "rect %s %ld %ld %ld %ld\n", named.name, rect.left, rect.top,
                  rect.right - rect.left, rect.bottom - rect.top);
    write_out(line);
    if (auto font = reinterpret_cast<HFONT>(SendMessageW(handle, WM_GETFONT, 0, 0))) {
      LOGFONTW description{};
      GetObjectW(font, sizeof description, &description);
      std::snprintf(line, sizeof line, "font %s %ld\n", named.name, -description.lfHeight);
      write_out(line);
    }
  }
}

void write_focus(const char* step) {
  char line[128];
  std::snprintf(line, sizeof line, "after %s: %s\n", step, name_of(GetFocus()));
  write_out(line);
}

void check_focus(HWND window) {
  SetFocus(g_window->decimals_box());
  write_focus("setting");
  HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200,
                               100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  SetActiveWindow(other);
  write_focus("another window");
  SetActiveWindow(window);
  write_focus("coming back");
  DestroyWindow(other);
  ShowWindow(window, SW_MINIMIZE);
  ShowWindow(window, SW_RESTORE);
  SetActiveWindow(window);
  write_focus("minimise and restore");
}

// Answers high contrast as the test sets it: Wine's system cannot be switched to it.
class ContrastSwitch : public tavrel::app::win32::SystemLook {
 public:
  bool high_contrast() const override { return on; }
  bool on = false;
};

void write_colours(const char* state, HWND window) {
  for (auto [kind, message, control] :
       {std::tuple{"edit", WM_CTLCOLOREDIT, g_window->input_box()},
        std::tuple{"label", WM_CTLCOLORSTATIC,
                   g_window->handle_of(tavrel::app::window::form::kHeading)}}) {
    HDC dc = GetDC(control);
    SendMessageW(window, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control));
    const COLORREF text = GetTextColor(dc);
    const COLORREF back = GetBkColor(dc);
    ReleaseDC(control, dc);
    char line[128];
    std::snprintf(line, sizeof line, "%s %s %02X%02X%02X %02X%02X%02X\n", state, kind,
                  GetRValue(text), GetGValue(text), GetBValue(text), GetRValue(back),
                  GetGValue(back), GetBValue(back));
    write_out(line);
  }
}

void check_contrast(HWND window) {
  // A black scheme, as a high-contrast theme sets it.
  const int elements[] = {COLOR_WINDOW, COLOR_WINDOWTEXT, COLOR_BTNFACE, COLOR_BTNTEXT};
  COLORREF saved[4];
  for (int i = 0; i < 4; ++i) saved[i] = GetSysColor(elements[i]);
  const COLORREF black_scheme[] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 0),
                                   RGB(255, 255, 0)};
  SetSysColors(4, elements, black_scheme);
  static ContrastSwitch contrast;
  g_window->set_system_look(contrast);
  write_colours("off", window);
  contrast.on = true;
  SendMessageW(window, WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
  write_colours("on", window);
  contrast.on = false;
  SetSysColors(4, elements, saved);
}

void write_accessibility() {
  char line[256];
  std::snprintf(line, sizeof line, "annotating: 0x%08lX\n",
                static_cast<unsigned long>(g_window->accessibility_status()));
  write_out(line);
  IAccessible* accessible = nullptr;
  const HRESULT got = AccessibleObjectFromWindow(
      g_window->input_box(), OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&accessible));
  BSTR name = nullptr;
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  const HRESULT named =
      SUCCEEDED(got) && accessible != nullptr ? accessible->get_accName(self, &name) : got;
  char utf8[128] = "";
  if (SUCCEEDED(named) && name != nullptr) {
    WideCharToMultiByte(CP_UTF8, 0, name, -1, utf8, sizeof utf8, nullptr, nullptr);
  }
  std::snprintf(line, sizeof line, "input name: 0x%08lX %s\n", static_cast<unsigned long>(named),
                utf8);
  write_out(line);
  if (name != nullptr) SysFreeString(name);
  if (accessible != nullptr) accessible->Release();
}

// Writes, for each control that shows a caption in the controls' font, the face the system chose
// for it, how many of the caption's characters that face has no glyph for (drawn as boxes), and
// whether the caption fits the control's width.
void write_caption_faces() {
  for (const NamedControl& named : kAll) {
    // The caption as the control shows it: a face without a glyph shows a full-width form.
    HWND handle = g_window->handle_of(*named.control);
    std::wstring caption(static_cast<std::size_t>(GetWindowTextLengthW(handle)) + 1, L'\0');
    caption.resize(static_cast<std::size_t>(
        GetWindowTextW(handle, caption.data(), static_cast<int>(caption.size()))));
    const auto font = reinterpret_cast<HFONT>(SendMessageW(handle, WM_GETFONT, 0, 0));
    if (caption.empty() || font == nullptr) continue;
    HDC dc = GetDC(handle);
    const HGDIOBJ old = SelectObject(dc, font);
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    std::vector<WORD> glyphs(caption.size());
    const DWORD found = GetGlyphIndicesW(dc, caption.c_str(), static_cast<int>(caption.size()),
                                         glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS);
    const auto missing =
        found == GDI_ERROR
            ? caption.size()
            : static_cast<std::size_t>(std::count(glyphs.begin(), glyphs.end(), WORD{0xFFFF}));
    SIZE extent{};
    GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
    RECT client;
    GetClientRect(handle, &client);
    SelectObject(dc, old);
    ReleaseDC(handle, dc);
    char line[256];
    std::snprintf(line, sizeof line, "caption %s face %s missing %zu width %ld of %ld\n",
                  named.name, tavrel::app::win32::to_utf8(face).c_str(), missing, extent.cx,
                  client.right);
    write_out(line);
  }
}

void write_decimals(const char* step) {
  const std::string text =
      tavrel::app::win32::to_utf8(tavrel::app::win32::window_text(g_window->decimals_box()));
  write_out(std::string(step) + ": " + text + "\n");
}

// Types into the decimal places box as an input method does: its characters one by one as
// WM_IME_CHAR, and a composition committed through the box's input context, which sends the
// box WM_IME_COMPOSITION with the result string.
void check_input_method() {
  HWND box = g_window->decimals_box();
  SetFocus(box);
  for (const wchar_t unit : std::wstring(L"12a3")) SendMessageW(box, WM_IME_CHAR, unit, 1);
  // The system posts a WM_CHAR for each WM_IME_CHAR that reaches it.
  MSG message;
  while (PeekMessageW(&message, box, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  write_decimals("ime-char");
  if (HIMC context = ImmGetContext(box)) {
    std::wstring composed = L"4\uFF585";
    const auto bytes = static_cast<DWORD>(composed.size() * sizeof(wchar_t));
    const BOOL set =
        ImmSetCompositionStringW(context, SCS_SETSTR, composed.data(), bytes, nullptr, 0);
    const BOOL done = ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
    ImmReleaseContext(box, context);
    write_out(set && done ? "" : "composition refused\n");
  } else {
    write_out("no input context\n");
  }
  write_decimals("ime-composition");
}

void CALLBACK take_action(HWND window, UINT, UINT_PTR timer, DWORD) {
  KillTimer(window, timer);
  std::string_view action = g_action;
  if (action == "close") {
    PostMessageW(window, WM_CLOSE, 0, 0);
  } else if (action == "minimise") {
    write_box_sizes("shown");
    ShowWindow(window, SW_MINIMIZE);
    write_box_sizes("minimised");
    ShowWindow(window, SW_RESTORE);
    write_box_sizes("restored");
    PostMessageW(window, WM_CLOSE, 0, 0);
  } else if (action == "geometry") {
    write_geometry(window);
    PostMessageW(window, WM_CLOSE, 0, 0);
  } else if (action == "dpi-change") {
    RECT now;
    GetWindowRect(window, &now);
    RECT suggested{now.left, now.top, now.left + MulDiv(now.right - now.left, 144, 96),
                   now.top + MulDiv(now.bottom - now.top, 144, 96)};
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    write_geometry(window);
    PostMessageW(window, WM_CLOSE, 0, 0);
  } else if (action == "focus") {
    check_focus(window);
    PostMessageW(window, WM_CLOSE, 0, 0);
  } else if (action == "contrast") {
    check_contrast(window);
    PostMessageW(window, WM_CLOSE, 0, 0);
  } else if (action == "accessibility") {
    write_accessibility();
    PostMessageW(window, WM_CLOSE, 0, 0);
  } else if (action == "ime") {
    check_input_method();
    PostMessageW(window, WM_CLOSE, 0, 0);
  } else if (action == "captions") {
    write_caption_faces();
    PostMessageW(window, WM_CLOSE, 0, 0);
  } else if (action == "places") {
    write_places(window);
    PostMessageW(window, WM_CLOSE, 0, 0);
  } else if (action == "oom") {
    // More than any address space holds.
    g_kept = ::operator new (std::size_t{1} << 62);
  } else if (action == "keep-fatal") {
    // Typed, then the error before the second's wait for keeping has passed.
    for (const wchar_t c : std::wstring(L"fatal 6*7")) {
      SendMessageW(g_window->input_box(), WM_CHAR, c, 1);
    }
    tavrel::app::core::fatal_error(1, "keep-fatal");
  } else if (const auto fatal = tavrel::support::fatal_action(action)) {
    tavrel::app::core::fatal_error(fatal->code, fatal->message);
  }
}

}  // namespace

int main() {
  g_action = first_argument();
  tavrel::app::win32::ProgramHooks hooks;
  hooks.reporter = &show_fatal_report_for_test;
  hooks.after_shutdown = [] { write_out("shutdown\n"); };
  hooks.once_shown = [](tavrel::app::win32::MainWindow& window) {
    g_window = &window;
    SetTimer(window.window(), 1, 10, &take_action);
  };
  // The driver's windows keep nothing, each run starting empty, but for the keeping actions.
  const bool keep = g_action.starts_with("keep-");
  return tavrel::app::win32::run_program(GetModuleHandleW(nullptr), {.keep = keep}, hooks);
}
