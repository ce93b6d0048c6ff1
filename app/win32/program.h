// SPDX-License-Identifier: MIT
// The window program on Windows: the shared start sequence over the system's own calls.
#pragma once

#include <windows.h>

#include "app/win32/command_line.h"
#include "app/window/program.h"

namespace tavrel::app::win32 {

class MainWindow;

using ProgramHooks = window::ProgramHooks<MainWindow>;

// Runs the program and returns its exit code, 0 after the window was closed. A fatal error ends
// the process with -1. With options.keep the window keeps its document in the kept folder.
int run_program(HINSTANCE instance, const Options& options, const ProgramHooks& hooks = {});

// Shows a fatal report in the error box (no owner, the form's error caption, the error icon and
// OK) and returns when the user has closed it; the window takes no input and runs no handler
// from then.
void show_fatal_report(const char* report_utf8);

}  // namespace tavrel::app::win32
