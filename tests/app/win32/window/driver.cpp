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
//   fatal:<code>:<message>  raise a fatal error
//   oom                     ask for more memory than can be had
// A fatal report is written to standard output, then shown in its box, which the driver closes
// at once after writing the box's caption as "box: <caption>".
#include <windows.h>

#include <shellapi.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include "app/core/fatal_error.h"
#include "app/win32/main_window.h"
#include "app/win32/program.h"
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

// The controls that the X-server test clicks or drags, by the names it uses.
struct NamedControl {
  const char* name;
  const tavrel::app::window::Control* control;
  bool in_panel;  // in the decimal places panel's client area
};
constexpr NamedControl kPlaces[] = {
    {"link", &tavrel::app::window::form::kLink, false},
    {"decimals", &tavrel::app::window::form::kDecimals, true},
    {"panel", &tavrel::app::window::form::kDecimalsPanel, false},
    {"copy", &tavrel::app::window::form::kCopy, false},
    {"heading", &tavrel::app::window::form::kHeading, false},
    {"result", &tavrel::app::window::form::kResult, false},
    {"calculate", &tavrel::app::window::form::kCalculate, false},
    {"input", &tavrel::app::window::form::kInput, false},
};

// Writes the places of kPlaces in the window's client area, in pixels at its DPI.
void write_places(HWND window) {
  const int dpi = static_cast<int>(GetDpiForWindow(window));
  const auto& panel = tavrel::app::window::form::kDecimalsPanel.rect;
  for (const NamedControl& named : kPlaces) {
    const auto& rect = named.control->rect;
    const int left = rect.left + (named.in_panel ? panel.left : 0);
    const int top = rect.top + (named.in_panel ? panel.top : 0);
    char line[128];
    std::snprintf(line, sizeof line, "%s %d %d %d %d\n", named.name, MulDiv(left, dpi, 96),
                  MulDiv(top, dpi, 96), MulDiv(rect.width, dpi, 96), MulDiv(rect.height, dpi, 96));
    write_out(line);
  }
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
  } else if (action == "places") {
    write_places(window);
    PostMessageW(window, WM_CLOSE, 0, 0);
  } else if (action == "oom") {
    // More than any address space holds.
    g_kept = ::operator new (std::size_t{1} << 62);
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
  return tavrel::app::win32::run_program(GetModuleHandleW(nullptr), hooks);
}
