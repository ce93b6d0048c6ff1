// SPDX-License-Identifier: MIT
#include "app/win32/command_line.h"

#include <windows.h>

#include <shellapi.h>

namespace tavrel::app::win32 {

// Every argument is compared whole; any other text is passed over, and a repeated --no-keep
// changes nothing.
Options parse_options(const std::vector<std::wstring>& arguments) {
  Options options;
  for (const std::wstring& argument : arguments) {
    if (argument == L"--no-keep") options.keep = false;
  }
  return options;
}

std::vector<std::wstring> command_line_arguments() {
  int count = 0;
  LPWSTR* given = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> arguments;
  // Index 0 is the program's name, hence the start at 1; a null array from a failed split yields
  // no arguments.
  for (int i = 1; given != nullptr && i < count; ++i) arguments.emplace_back(given[i]);
  LocalFree(given);
  return arguments;
}

}  // namespace tavrel::app::win32
