// SPDX-License-Identifier: MIT
#include "app/qt/program.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QString>
#include <QTranslator>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/keep/folder_store.h"
#include "app/posix/kept_folder.h"
#include "app/qt/command_line.h"
#include "app/qt/display_check.h"
#include "app/qt/end_signals.h"
#include "app/qt/fatal_report_box.h"
#include "app/qt/keeping.h"
#include "app/qt/main_window.h"
#include "app/window/fatal_keeping.h"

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
    report_display_cannot_open();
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
      : m_argc(argc), m_argv(argv), m_hooks(hooks), m_keeps(keeps_document(argc, argv)) {}

  bool start() override {
    if (!check_display_in_environment()) return false;
    g_start_messages.previous = qInstallMessageHandler(&keep_start_message);
    m_application.emplace(m_argc, m_argv);
    pass_on_start_messages();
    // The toolkit's own texts, such as the edit boxes' context menu, in the desktop's language.
    if (m_translation.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
      QCoreApplication::installTranslator(&m_translation);
    return true;
  }

  core::FatalReporter report_box() override { return &show_fatal_report; }

  void run_main_window(core::ResultCache& results) override {
    // The document's folder and store outlive the window, which keeps its document as it closes.
    std::optional<posix::KeptFolder> folder;
    std::optional<keep::FolderStore> store;
    if (m_keeps) {
      if (std::string path = posix::kept_folder_path(); !path.empty()) {
        store.emplace(folder.emplace(std::move(path)));
      }
    }
    // Qt holds the window's move and resize events back until it is shown, then delivers them
    // in that order, so the layout rule runs once before it appears.
    MainWindow window(results);
    const window::FatalKeeping fatal_keeping(window.controller());
    new EndSignals(window);
    new DocumentKeeping(window, store ? &*store : nullptr);
    window.show();
    if (m_hooks.once_shown) m_hooks.once_shown(window);
    m_application->exec();
  }

 private:
  int& m_argc;
  char** m_argv;
  const ProgramHooks& m_hooks;
  bool m_keeps;                               // the window keeps its document (no --no-keep)
  std::optional<QApplication> m_application;  // goes with the toolkit, after the shutdown routine
  QTranslator m_translation;
};

}  // namespace

int run_program(int argc, char** argv, const ProgramHooks& hooks) {
  QtToolkit toolkit(argc, argv, hooks);
  return window::run_program(toolkit, hooks.reporter, hooks.after_shutdown);
}

}  // namespace tavrel::app::qt
