// SPDX-License-Identifier: MIT
// tavrel-cli.exe: the calculator as a filter on Windows. The same run as on Linux; this main only
// reads, writes and reports for Windows, with code page 936: result lines end with CR LF, the
// command line is read as UTF-16, files are opened by their wide names, and standard input and
// output are read and written as bytes, without the C library.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/filter/cli_flow.h"
#include "app/win32/code_page.h"
#include "app/win32/utf8.h"

namespace tavrel::app::cli {
namespace {

using filter::CliInput;
using filter::ReadResult;
using win32::from_utf8;
using win32::to_utf8;

// ERROR_DIRECTORY_NOT_SUPPORTED, which mingw-w64's headers lack: a directory named as a file.
constexpr DWORD kIsDirectory = 336;

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

// Returns the words for a system error: those of the Linux program for the errors both know, so
// that a message reads the same on either system, and the system's own for the rest.
std::string error_text(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return "No such file or directory";
    case ERROR_ACCESS_DENIED:
      return "Permission denied";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return "No space left on device";
    case ERROR_INVALID_HANDLE:
      return "Bad file descriptor";
    case kIsDirectory:
      return "Is a directory";
    default:
      break;
  }
  wchar_t* message = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::wstring text = n > 0 ? std::wstring(message, n) : std::wstring();
  if (message != nullptr) LocalFree(message);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' ||
                           text.back() == L'.')) {
    text.pop_back();
  }
  return text.empty() ? "error " + std::to_string(error) : to_utf8(text);
}

// Writes one line of text to standard error: as UTF-16 to a console, as UTF-8 bytes elsewhere.
void report_line(std::string_view line) {
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (err == nullptr || err == INVALID_HANDLE_VALUE) return;
  const std::string text = std::string(line) + "\r\n";
  DWORD done = 0;
  if (is_console(err)) {
    const std::wstring wide = from_utf8(text);
    WriteConsoleW(err, wide.data(), static_cast<DWORD>(wide.size()), &done, nullptr);
  } else {
    WriteFile(err, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
  }
}

// Ends the run after a failed write to standard output: quietly for a reader that has gone (a
// closed pipe: ERROR_NO_DATA on Windows, ERROR_PIPE_NOT_CONNECTED under Wine), with one line on
// standard error for every other failure.
[[noreturn]] void fail_to_write(DWORD error) {
  const bool reader_gone =
      error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED;
  if (!reader_gone) report_line("tavrel-cli: write error: " + error_text(error));
  ExitProcess(2);
}

// Writes all the bytes to standard output, or ends the run.
void write_out(std::string_view bytes) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) fail_to_write(ERROR_INVALID_HANDLE);
  while (!bytes.empty()) {
    const DWORD size = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), filter::kReadBytes));
    DWORD done = 0;
    if (!WriteFile(out, bytes.data(), size, &done, nullptr)) fail_to_write(GetLastError());
    if (done == 0) fail_to_write(ERROR_WRITE_FAULT);
    bytes.remove_prefix(done);
  }
}

// A file, a pipe or a redirected standard input, read as bytes.
class HandleInput : public CliInput {
 public:
  HandleInput(HANDLE handle, bool owned)
      : m_handle(handle), m_owned(owned), m_pipe(GetFileType(handle) == FILE_TYPE_PIPE) {}
  HandleInput(const HandleInput&) = delete;
  HandleInput& operator=(const HandleInput&) = delete;
  ~HandleInput() override {
    if (m_owned) CloseHandle(m_handle);
  }

  // A pipe is asked for no more than it holds, and for one byte when it holds none: a read of
  // more may wait for them all.
  ReadResult read(std::span<char> buffer) override {
    DWORD size = static_cast<DWORD>(buffer.size());
    if (m_pipe) size = std::clamp<DWORD>(held_in_pipe(), 1, size);
    DWORD n = 0;
    if (!ReadFile(m_handle, buffer.data(), size, &n, nullptr)) {
      const DWORD error = GetLastError();
      if (error != ERROR_BROKEN_PIPE) return {0, error_text(error)};  // else the writer closed it
    }
    return {n, {}};
  }

  // A file is always ready: a short read of it comes at its end.
  bool ready() override { return !m_pipe || held_in_pipe() != 0; }

 private:
  // Returns the bytes waiting in the pipe: none when it cannot tell (the writer has gone, and
  // the read says so).
  DWORD held_in_pipe() const {
    DWORD held = 0;
    return PeekNamedPipe(m_handle, nullptr, 0, nullptr, &held, nullptr) ? held : 0;
  }

  const HANDLE m_handle;
  const bool m_owned;
  const bool m_pipe;
};

// A console, read line by line as UTF-16 and handed over as UTF-16LE bytes after their
// byte-order mark, so that any character typed reaches the filter, whatever the console's code
// page. Ctrl+Z (then Enter) ends the input; what was typed before it on its line counts.
class ConsoleInput : public CliInput {
 public:
  explicit ConsoleInput(HANDLE handle) : m_handle(handle) {}

  ReadResult read(std::span<char> buffer) override {
    if (m_ended) return {};
    if (!m_marked) {
      m_marked = true;
      std::memcpy(buffer.data(), "\xFF\xFE", 2);
      return {2, {}};
    }
    std::vector<wchar_t> wide(std::min<std::size_t>(buffer.size() / 2, 4096));
    DWORD n = 0;
    if (!ReadConsoleW(m_handle, wide.data(), static_cast<DWORD>(wide.size()), &n, nullptr)) {
      return {0, error_text(GetLastError())};
    }
    std::wstring_view got(wide.data(), n);
    const std::size_t stop = got.find(L'\x1A');
    m_ended = stop != std::wstring_view::npos;
    got = got.substr(0, stop);
    std::memcpy(buffer.data(), got.data(), got.size() * 2);
    // Ctrl+Z at the start of a line ends the input now; after text, with the next read.
    return {got.size() * 2, {}};
  }

  // What is typed comes a line at a time: the lines read so far are answered first.
  bool ready() override { return false; }

 private:
  const HANDLE m_handle;
  bool m_marked = false;
  bool m_ended = false;
};

class Win32System : public filter::CliSystem {
 public:
  Win32System() { m_buffer.reserve(2 * filter::kReadBytes + 2); }

  std::unique_ptr<CliInput> open(const std::string& name, std::string& error) override {
    if (name == "-") {
      const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
      if (in == nullptr || in == INVALID_HANDLE_VALUE) {
        error = error_text(ERROR_INVALID_HANDLE);
        return nullptr;
      }
      if (is_console(in)) return std::make_unique<ConsoleInput>(in);
      return std::make_unique<HandleInput>(in, false);
    }
    const std::wstring wide = from_utf8(name);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    // Windows opens no directory for reading and would say "access denied".
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      error = error_text(kIsDirectory);
      return nullptr;
    }
    const HANDLE in = CreateFileW(wide.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (in == INVALID_HANDLE_VALUE) {
      error = error_text(GetLastError());
      return nullptr;
    }
    return std::make_unique<HandleInput>(in, true);
  }

  std::string_view line_end() const override { return filter::kCrLf; }

  // Collects the text, and writes it in large blocks.
  void write(std::string_view text) override {
    m_buffer.append(text);
    if (m_buffer.size() >= 2 * filter::kReadBytes) flush();
  }

  void flush() override {
    write_out(m_buffer);
    m_buffer.clear();
  }

  void close_output() override { flush(); }

  void report(std::string_view line) override { report_line(line); }

 private:
  std::string m_buffer;
};

// Returns the command line as UTF-8.
std::vector<std::string> utf8_arguments(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  args.reserve(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i) args.push_back(to_utf8(argv[i]));
  return args;
}

}  // namespace
}  // namespace tavrel::app::cli

int wmain(int argc, wchar_t** argv) {
  const std::vector<std::string> args = tavrel::app::cli::utf8_arguments(argc, argv);
  std::vector<const char*> pointers;
  for (const std::string& arg : args) pointers.push_back(arg.c_str());
  tavrel::app::cli::Win32System system;
  tavrel::app::win32::SystemCodePage code_page;
  return tavrel::app::filter::run_cli(argc, pointers.data(), system, code_page);
}
