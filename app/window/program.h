// SPDX-License-Identifier: MIT
// The window program's start sequence, event loop and end sequence, the same on every toolkit;
// each toolkit supplies only its own calls.
#pragma once

#include <functional>

#include "app/core/fatal_error.h"
#include "app/core/result_cache.h"

namespace tavrel::app::window {

// What a test driver may add to the program; the shipped program adds nothing.
template <typename MainWindow>
struct ProgramHooks {
  core::FatalReporter reporter = nullptr;       // shows fatal reports instead of the box
  std::function<void()> after_shutdown;         // runs after the shutdown routine
  std::function<void(MainWindow&)> once_shown;  // runs when the window has been shown
};

// A toolkit's part of the program.
class Toolkit {
 public:
  virtual ~Toolkit() = default;

  // Starts the toolkit; returns false when it cannot (no display to show the window on), after
  // saying why.
  virtual bool start() = 0;

  // Returns the reporter that shows a fatal report in the toolkit's error box.
  virtual core::FatalReporter report_box() = 0;

  // Makes the main window over `results`, shows it, and runs the event loop until the window has
  // been closed; the window is gone when it returns.
  virtual void run_main_window(core::ResultCache& results) = 0;
};

// Runs the program on the toolkit and returns its exit code: 0 after the window was closed, 1
// when the toolkit could not start. A fatal error ends the process with -1.
int run_program(Toolkit& toolkit, core::FatalReporter reporter,
                const std::function<void()>& after_shutdown);

}  // namespace tavrel::app::window
