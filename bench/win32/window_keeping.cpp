// SPDX-License-Identifier: MIT
// The Windows window keeping documents of 1, 16 and 64 MB (ASCII lines of 40 characters, so as
// many UTF-16 units as bytes): how long the window's thread is held when the document is taken
// to be kept (the median of 5), how long the store's own thread then takes to write it, and, at
// the next start, how long reading it back takes and putting it in the boxes with the first run.
//
//   keep mb=N take_ms=... take_max_ms=... write_ms=... open_ms=... restore_ms=... restored=yes|no
//
// Runs under Wine with a display, or on Windows; keeps in a folder of its own under %TEMP%. With
// the argument "take" it leaves out the next start (restoring 64 MB takes minutes under Wine).
#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/result_cache.h"
#include "app/keep/folder_store.h"
#include "app/win32/kept_folder.h"
#include "app/win32/main_window.h"
#include "bench/win32/message_loop.h"
#include "support/percentile.h"

namespace {

using tavrel::app::win32::MainWindow;

using tavrel::bench::win32::now_ms;
using tavrel::bench::win32::pump;

std::wstring document(std::size_t units) {
  const std::wstring line = L"3 apples + 4 pears at 2.5 each, total\r\n";
  std::wstring text;
  text.reserve(units + line.size());
  while (text.size() < units) text += line;
  return text;
}

void remove_folder(const std::wstring& path) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        DeleteFileW((path + L"\\" + found.cFileName).c_str());
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(path.c_str());
}

void keep_document(HINSTANCE instance, const std::wstring& path, std::size_t megabytes,
                   bool next_start) {
  const std::wstring text = document(megabytes << 20);
  tavrel::app::win32::KeptFolder folder(path);
  std::vector<double> takes;
  double write = 0;
  {
    tavrel::app::keep::FolderStore store(folder);
    store.open();
    tavrel::app::core::ResultCache results;
    MainWindow window(instance, results);
    ShowWindow(window.window(), SW_SHOW);
    pump();
    SetWindowTextW(window.input_box(), text.c_str());  // a multi-line box reports no change
    SendMessageW(window.input_box(), EM_SETSEL, text.size() / 2, text.size() / 2);
    window.controller().keep_in(&store);
    for (int i = 0; i < 5; ++i) {
      // A change to keep that starts no run: the decimal places box's.
      window.controller().on_decimals_changed();
      const double start = now_ms();
      window.controller().on_keep_due();
      takes.push_back(now_ms() - start);
      const double taken = now_ms();
      store.flush();
      write = now_ms() - taken;
    }
    window.controller().keep_in(nullptr);
  }
  if (!next_start) {
    std::printf("keep mb=%zu take_ms=%.1f take_max_ms=%.1f write_ms=%.0f\n", megabytes,
                tavrel::support::percentile(takes, 0.5), tavrel::support::percentile(takes, 1.0),
                write);
    std::fflush(stdout);
    return;
  }
  // The next start: the document read back, then put in the boxes with the first run.
  tavrel::app::keep::FolderStore store(folder);
  tavrel::app::core::ResultCache results;
  MainWindow window(instance, results);
  ShowWindow(window.window(), SW_SHOW);
  pump();
  const double start = now_ms();
  const std::optional<tavrel::app::keep::Restored> restored = store.open();
  const double opened = now_ms();
  if (restored) window.controller().restore(*restored);
  RedrawWindow(window.window(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  const double done = now_ms();
  const bool whole =
      static_cast<std::size_t>(GetWindowTextLengthW(window.input_box())) == text.size();
  std::printf(
      "keep mb=%zu take_ms=%.1f take_max_ms=%.1f write_ms=%.0f open_ms=%.0f restore_ms=%.0f "
      "restored=%s\n",
      megabytes, tavrel::support::percentile(takes, 0.5), tavrel::support::percentile(takes, 1.0),
      write, opened - start, done - opened, whole ? "yes" : "no");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const bool next_start = !(argc > 1 && std::string_view(argv[1]) == "take");
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!MainWindow::register_classes(instance)) return 1;
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring path =
      std::wstring(temp) + L"tavrel-bench-keep-" + std::to_wstring(GetCurrentProcessId());
  for (const std::size_t megabytes : {1, 16, 64}) {
    keep_document(instance, path, megabytes, next_start);
    remove_folder(path);
  }
  return 0;
}
