// SPDX-License-Identifier: MIT
// What tavrel.exe's command line asks for.
#pragma once

#include <string>
#include <vector>

namespace tavrel::app::win32 {

struct Options {
  // Whether the window keeps its document in %LOCALAPPDATA%\Tavrel; --no-keep: nothing is read
  // or written there.
  bool keep = true;
};

// Returns the options of the arguments (the program's name not among them); arguments that are
// no option of the window's are passed over, as the window always has.
Options parse_options(const std::vector<std::wstring>& arguments);

// Returns the arguments of the process's command line, the program's name left out.
std::vector<std::wstring> command_line_arguments();

}  // namespace tavrel::app::win32
