// SPDX-License-Identifier: MIT
// tavrel.exe: the calculator's window.
#include <windows.h>

#include "app/win32/program.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  using namespace tavrel::app::win32;
  return run_program(instance, parse_options(command_line_arguments()));
}
