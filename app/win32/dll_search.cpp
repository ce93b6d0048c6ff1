// SPDX-License-Identifier: MIT
// Linked into each Windows program: before main runs, DLLs that the process loads by name are
// looked up in System32 only, not in the program's folder or the current one, where a planted DLL
// (a program run from Downloads) would otherwise be picked up. The system's own DLLs that the
// program imports are loaded before any code of it runs, from System32.
#include <windows.h>

namespace tavrel::app::win32 {
namespace {

const bool g_system32_only = SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32) != 0;

}  // namespace

bool dll_search_is_system32_only() {
  return g_system32_only;
}

}  // namespace tavrel::app::win32
