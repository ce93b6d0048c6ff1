// SPDX-License-Identifier: MIT
#include "app/win32/program.h"

#include <cstddef>

#include "app/win32/main_window.h"
#include "app/window/form.h"

namespace tavrel::app::win32 {
namespace {

// The window whose events the fatal report holds back, while it exists.
MainWindow* g_window = nullptr;

// Each message goes to the window's own key and mouse handling first, then to its window.
void run_message_loop(MainWindow& window) {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (window.handle_before_dispatch(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// Converts UTF-8 into a fixed buffer, cut to fit: the report must be shown when memory has run
// out.
template <std::size_t N>
void copy_as_wide(const char* utf8, wchar_t (&wide)[N]) {
  if (MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide, static_cast<int>(N)) == 0) {
    wide[N - 1] = L'\0';
  }
}

// The system's calls of the start sequence: the window classes, the report box, and the main
// window with its message loop.
class Win32Toolkit : public window::Toolkit {
 public:
  Win32Toolkit(HINSTANCE instance, const ProgramHooks& hooks)
      : m_instance(instance), m_hooks(hooks) {}

  bool start() override { return true; }

  core::FatalReporter report_box() override { return &show_fatal_report; }

  void run_main_window(core::ResultCache& results) override {
    // The layout rule has run once when the window is shown.
    if (!MainWindow::register_classes(m_instance)) core::fatal_error(0, "载入启动窗口失败");
    MainWindow window(m_instance, results);
    if (window.window() == nullptr) core::fatal_error(0, "载入启动窗口失败");
    g_window = &window;
    ShowWindow(window.window(), SW_SHOWDEFAULT);
    UpdateWindow(window.window());
    SetFocus(window.input_box());
    if (m_hooks.once_shown) m_hooks.once_shown(window);
    run_message_loop(window);
    g_window = nullptr;
  }

 private:
  HINSTANCE m_instance;
  const ProgramHooks& m_hooks;
};

}  // namespace

void show_fatal_report(const char* report_utf8) {
  if (g_window != nullptr) g_window->hold_events();
  static wchar_t text[2048];
  static wchar_t caption[16];
  copy_as_wide(report_utf8, text);
  copy_as_wide(window::kErrorCaption, caption);
  MessageBoxW(nullptr, text, caption, MB_ICONERROR | MB_OK);
}

int run_program(HINSTANCE instance, const ProgramHooks& hooks) {
  Win32Toolkit toolkit(instance, hooks);
  return window::run_program(toolkit, hooks.reporter, hooks.after_shutdown);
}

}  // namespace tavrel::app::win32
