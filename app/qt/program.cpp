// SPDX-License-Identifier: MIT
#include "app/qt/program.h"

#include <QApplication>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/qt/fatal_report_box.h"
#include "app/qt/main_window.h"
#include "app/window/display_check.h"

namespace tavrel::app::qt {
namespace {

// While the toolkit starts, the platform plugin's messages are kept back: if it cannot reach a
// display, one plain line says so instead of the plugin's fatal error.
struct StartMessages {
  QtMessageHandler previous = nullptr;
  std::vector<std::pair<std::string, QString>> kept;  // category, message
};
StartMessages g_start_messages;

void keep_start_message(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg) {
    std::fprintf(stderr, "%s\n",
                 window::no_display_message(
                     window::display_reason(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY")))
                     .c_str());
    std::_Exit(1);
  }
  if (context.category != nullptr && std::strncmp(context.category, "qt.qpa.", 7) == 0) {
    g_start_messages.kept.emplace_back(context.category, message);
    return;
  }
  g_start_messages.previous(type, context, message);
}

void pass_on_start_messages() {
  qInstallMessageHandler(g_start_messages.previous);
  for (const auto& [category, message] : g_start_messages.kept) {
    const QMessageLogContext context(nullptr, 0, nullptr, category.c_str());
    g_start_messages.previous(QtWarningMsg, context, message);
  }
  g_start_messages.kept.clear();
}

// The toolkit's calls of the start sequence: the application, provided there is a display to
// show the window on, the report box, and the main window with its event loop.
class QtToolkit : public window::Toolkit {
 public:
  QtToolkit(int& argc, char** argv, const ProgramHooks& hooks)
      : m_argc(argc), m_argv(argv), m_hooks(hooks) {}

  bool start() override {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!window::display_available(platform, std::getenv("DISPLAY"),
                                   std::getenv("WAYLAND_DISPLAY"))) {
      std::fprintf(stderr, "%s\n",
                   window::no_display_message(window::missing_display(platform)).c_str());
      return false;
    }
    g_start_messages.previous = qInstallMessageHandler(&keep_start_message);
    m_application.emplace(m_argc, m_argv);
    pass_on_start_messages();
    return true;
  }

  core::FatalReporter report_box() override { return &show_fatal_report; }

  void run_main_window(core::ResultCache& results) override {
    // Qt holds the window's move and resize events back until it is shown, then delivers them
    // in that order, so the layout rule runs once before it appears.
    MainWindow window(results);
    window.show();
    if (m_hooks.once_shown) m_hooks.once_shown(window);
    m_application->exec();
  }

 private:
  int& m_argc;
  char** m_argv;
  const ProgramHooks& m_hooks;
  std::optional<QApplication> m_application;  // goes with the toolkit, after the shutdown routine
};

}  // namespace

int run_program(int argc, char** argv, const ProgramHooks& hooks) {
  QtToolkit toolkit(argc, argv, hooks);
  return window::run_program(toolkit, hooks.reporter, hooks.after_shutdown);
}

}  // namespace tavrel::app::qt
