// SPDX-License-Identifier: MIT
// A DLL that the DLL search test plants beside itself.
#include <windows.h>

extern "C" __declspec(dllexport) int tavrel_planted() {
  return 1;
}
