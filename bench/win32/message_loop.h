// SPDX-License-Identifier: MIT
// What the Windows window's benchmarks share: a millisecond clock and a turn of the message loop.
#pragma once

#include <windows.h>

namespace tavrel::bench::win32 {

// Returns the performance counter's time in milliseconds.
inline double now_ms() {
  static const double ticks_per_ms = [] {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(frequency.QuadPart) / 1000.0;
  }();
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) / ticks_per_ms;
}

// Delivers every message waiting for this thread's windows.
inline void pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace tavrel::bench::win32
