// SPDX-License-Identifier: MIT
// Listens as a screen reader does to what the Tavrel window says: it raises the system's
// screen-reader flag, hooks EVENT_OBJECT_LIVEREGIONCHANGED out of context, and for each such
// event from the process of the window class TavrelMainWindow prints the object's name (UTF-8)
// on a line of its own, read through AccessibleObjectFromEvent. An event from another process
// prints "(another process)". Prints "listening" once the hook is set; ends after <seconds>,
// lowering the flag again.
// Usage: live_region_listener <seconds>
#include <oleacc.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/win32/utf8.h"

namespace {

#ifndef EVENT_OBJECT_LIVEREGIONCHANGED
constexpr DWORD EVENT_OBJECT_LIVEREGIONCHANGED = 0x8019;  // winuser.h from Windows 8
#endif

void print_line(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputs("\n", stdout);
  std::fflush(stdout);
}

DWORD process_of(HWND window) {
  DWORD process = 0;
  if (window != nullptr) GetWindowThreadProcessId(window, &process);
  return process;
}

// Returns the name of the event's object, or a note of why there is none.
std::string name_of(HWND window, LONG object, LONG child) {
  IAccessible* accessible = nullptr;
  VARIANT child_id;
  VariantInit(&child_id);
  if (FAILED(AccessibleObjectFromEvent(window, object, child, &accessible, &child_id)) ||
      accessible == nullptr) {
    return "(no accessible object)";
  }
  BSTR name = nullptr;
  std::string text = "(no name)";
  if (SUCCEEDED(accessible->get_accName(child_id, &name)) && name != nullptr) {
    text = tavrel::app::win32::to_utf8(std::wstring_view(name, SysStringLen(name)));
    SysFreeString(name);
  }
  VariantClear(&child_id);
  accessible->Release();
  return text;
}

void CALLBACK on_event(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD,
                       DWORD) {
  if (event != EVENT_OBJECT_LIVEREGIONCHANGED) return;
  const DWORD tavrel = process_of(FindWindowW(L"TavrelMainWindow", nullptr));
  if (tavrel == 0 || process_of(window) != tavrel) {
    print_line("(another process)");
    return;
  }
  print_line(name_of(window, object, child));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: live_region_listener <seconds>\n", stderr);
    return 2;
  }
  const UINT seconds = static_cast<UINT>(std::atoi(argv[1]));
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  SystemParametersInfoW(SPI_SETSCREENREADER, TRUE, nullptr, SPIF_SENDCHANGE);
  HWINEVENTHOOK hook =
      SetWinEventHook(EVENT_OBJECT_LIVEREGIONCHANGED, EVENT_OBJECT_LIVEREGIONCHANGED, nullptr,
                      &on_event, 0, 0, WINEVENT_OUTOFCONTEXT);
  if (hook == nullptr) {
    std::fputs("live_region_listener: no hook\n", stderr);
    return 1;
  }
  print_line("listening");
  SetTimer(nullptr, 0, seconds * 1000, nullptr);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0 && message.message != WM_TIMER) {
    DispatchMessageW(&message);
  }
  UnhookWinEvent(hook);
  SystemParametersInfoW(SPI_SETSCREENREADER, FALSE, nullptr, SPIF_SENDCHANGE);
  CoUninitialize();
  return 0;
}
