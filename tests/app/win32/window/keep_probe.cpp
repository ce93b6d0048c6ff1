// SPDX-License-Identifier: MIT
// The keeping test's helper, for what a shell under Wine cannot do:
//   run <folder> <program> [argument ...]
//       runs the program with %LOCALAPPDATA% set to <folder> (Wine sets the variable from its
//       registry, over the Unix environment), waits for it and exits with its exit code
//   end-session <text> <file>
//       types <text> into the control that has the focus in tavrel.exe's window (WM_CHAR), then
//       ends the session as the system does (WM_QUERYENDSESSION, WM_ENDSESSION) and writes what
//       <file> held just before and just after, "before: <text>" and "after: <text>" (LF
//       escaped as \n, "(none)" for no file), and "query: <answer>"
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<std::wstring> arguments() {
  int count = 0;
  LPWSTR* given = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> all;
  for (int i = 1; given != nullptr && i < count; ++i) all.emplace_back(given[i]);
  LocalFree(given);
  return all;
}

// Quotes an argument for a command line as CommandLineToArgvW reads it.
std::wstring quoted(const std::wstring& argument) {
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

int run(const std::vector<std::wstring>& args) {
  SetEnvironmentVariableW(L"LOCALAPPDATA", args[1].c_str());
  std::wstring line;
  for (std::size_t i = 2; i < args.size(); ++i) line += (i > 2 ? L" " : L"") + quoted(args[i]);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    std::fprintf(stderr, "could not start the program: error %lu\n", GetLastError());
    return 125;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

// Returns the file's bytes, LF written as \n; "(none)" when it cannot be opened.
std::string file_text(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "(none)";
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    for (DWORD i = 0; i < got; ++i)
      text += buffer[i] == '\n' ? std::string("\\n") : std::string(1, buffer[i]);
  }
  CloseHandle(file);
  return text;
}

int end_session(const std::vector<std::wstring>& args) {
  HWND window = FindWindowW(L"TavrelMainWindow", nullptr);
  if (window == nullptr) {
    std::fprintf(stderr, "no window\n");
    return 1;
  }
  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &gui) ||
      gui.hwndFocus == nullptr) {
    std::fprintf(stderr, "no focus in the window\n");
    return 1;
  }
  for (const wchar_t c : args[1]) SendMessageW(gui.hwndFocus, WM_CHAR, c, 1);
  std::printf("before: %s\n", file_text(args[2]).c_str());
  const LRESULT query = SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
  SendMessageW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  std::printf("after: %s\nquery: %ld\n", file_text(args[2]).c_str(), static_cast<long>(query));
  return 0;
}

}  // namespace

int main() {
  const std::vector<std::wstring> args = arguments();
  if (args.size() >= 3 && args[0] == L"run") return run(args);
  if (args.size() == 3 && args[0] == L"end-session") return end_session(args);
  std::fprintf(stderr,
               "usage: keep_probe run FOLDER PROGRAM [ARGUMENT ...] | end-session TEXT FILE\n");
  return 2;
}
