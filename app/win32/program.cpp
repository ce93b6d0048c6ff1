// SPDX-License-Identifier: MIT
#include "app/win32/program.h"

#include <cstddef>
#include <memory>

#include "app/keep/folder_store.h"
#include "app/win32/kept_folder.h"
#include "app/win32/main_window.h"
#include "app/window/fatal_keeping.h"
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
  Win32Toolkit(HINSTANCE instance, const Options& options, const ProgramHooks& hooks)
      : m_instance(instance), m_options(options), m_hooks(hooks) {}

  bool start() override { return true; }

  core::FatalReporter report_box() override { return &show_fatal_report; }

  void run_main_window(core::ResultCache& results) override {
    // The layout rule has run once when the window is shown.
    if (!MainWindow::register_classes(m_instance)) core::fatal_error(0, "载入启动窗口失败");
    // The store outlives the window, whose controller lets go of it when it goes.
    std::unique_ptr<KeptFolder> folder;
    std::unique_ptr<keep::FolderStore> store;
    if (m_options.keep) {
      folder = std::make_unique<KeptFolder>(kept_folder_path());
      store = std::make_unique<keep::FolderStore>(*folder);
    }
    MainWindow window(m_instance, results);
    if (window.window() == nullptr) core::fatal_error(0, "载入启动窗口失败");
    g_window = &window;
    ShowWindow(window.window(), SW_SHOWDEFAULT);
    UpdateWindow(window.window());
    SetFocus(window.input_box());
    // The kept document comes once the window shows, whatever its size.
    if (store != nullptr) window.keep_in(*store);
    const window::FatalKeeping fatal_keeping(window.controller());
    if (m_hooks.once_shown) m_hooks.once_shown(window);
    run_message_loop(window);
    g_window = nullptr;
  }

 private:
  HINSTANCE m_instance;
  const Options& m_options;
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

int run_program(HINSTANCE instance, const Options& options, const ProgramHooks& hooks) {
  Win32Toolkit toolkit(instance, options, hooks);
  return window::run_program(toolkit, hooks.reporter, hooks.after_shutdown);
}

}  // namespace tavrel::app::win32
