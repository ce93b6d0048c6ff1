// SPDX-License-Identifier: MIT
// The DLL search rule of the Windows programs (dll_search.cpp, linked in as an object).
#pragma once

namespace tavrel::app::win32 {

// Returns whether the process looks up DLLs in System32 only, as set before main ran.
bool dll_search_is_system32_only();

}  // namespace tavrel::app::win32
