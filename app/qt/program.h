// SPDX-License-Identifier: MIT
// The window program on Qt: the shared start sequence over the toolkit's own calls.
#pragma once

#include "app/window/program.h"

namespace tavrel::app::qt {

class MainWindow;

using ProgramHooks = window::ProgramHooks<MainWindow>;

// Runs the program on the command line and returns its exit code: 0 after the window was
// closed, 1 when there is no display to show it on. A fatal error ends the process with -1.
int run_program(int argc, char** argv, const ProgramHooks& hooks = {});

}  // namespace tavrel::app::qt
