// SPDX-License-Identifier: MIT
#include "app/win32/kept_folder.h"

#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <utility>

#include "app/win32/utf8.h"

namespace tavrel::app::win32 {
namespace {

// The most a single WriteFile or ReadFile is asked to move.
constexpr std::size_t kLargestCall = std::size_t{1} << 30;

// Returns whether the path begins at a drive's root ("C:\") or a share ("\\server\").
bool absolute(std::wstring_view path) {
  // "C:\x" and "C:/x" count, but drive-relative "C:x" does not. Any path starting with two
  // backslashes counts as a share.
  return (path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) ||
         path.starts_with(L"\\\\");
}

std::wstring environment_variable(const wchar_t* name) {
  std::wstring value(MAX_PATH, L'\0');
  for (;;) {
    // When the buffer is too small, the call returns the size needed with the terminator and the
    // loop tries again. A 300-unit value in 260 units returns 301, and the second call returns
    // 300, which fits. 0 means unset or empty.
    const DWORD n = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    if (n == 0) return {};
    if (n < value.size()) {
      value.resize(n);
      return value;
    }
    value.resize(n);
  }
}

std::wstring local_app_data() {
  // The variable wins only when absolute. Otherwise the known folder is asked, and the path stays
  // empty when that fails too.
  if (std::wstring set = environment_variable(L"LOCALAPPDATA"); absolute(set)) return set;
  PWSTR known = nullptr;
  std::wstring path;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &known))) path = known;
  CoTaskMemFree(known);
  return path;
}

// Holds the handle lock() opened with delete-on-close, so destroying the lock closes it and the
// system removes the file. Copying is deleted so the handle is closed once.
class FileLock : public keep::Lock {
 public:
  FileLock(HANDLE file, const FileCalls& calls) : m_file(file), m_calls(calls) {}
  ~FileLock() override { m_calls.close_handle(m_file); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  // The file goes when it is closed anyway.
  void remove_when_released() override {}

 private:
  HANDLE m_file;
  FileCalls m_calls;
};

}  // namespace

std::wstring kept_folder_path() {
  std::wstring base = local_app_data();
  if (base.empty()) return {};
  // A separator is added only when missing: "D:\Data" and "D:\Data\" both give "D:\Data\Tavrel".
  if (base.back() != L'\\' && base.back() != L'/') base += L'\\';
  return base + L"Tavrel";
}

std::string system_message(DWORD error) {
  wchar_t* text = nullptr;
  // The system allocates the text; it goes back with LocalFree.
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message(text != nullptr ? text : L"", n);
  LocalFree(text);
  // Trailing line breaks, spaces and full stops, the ideographic one included, are stripped:
  // "Access is denied.\r\n" becomes "Access is denied". A code with no text gives a fixed text
  // followed by the decimal code.
  while (!message.empty() &&
         (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' ' ||
          message.back() == L'.' || message.back() == L'\x3002')) {
    message.pop_back();
  }
  if (message.empty()) return "系统错误 " + std::to_string(error);
  return to_utf8(message);
}

KeptFolder::KeptFolder(std::wstring path, const FileCalls& calls)
    : m_path(std::move(path)), m_calls(calls) {}

std::string KeptFolder::path() const {
  return to_utf8(m_path);
}

std::string KeptFolder::path_of(const std::string& name) const {
  return to_utf8(file(name));
}

std::wstring KeptFolder::file(const std::string& name) const {
  return m_path + L'\\' + from_utf8(name);
}

keep::Failure KeptFolder::last_failure() const {
  return system_message(GetLastError());
}

keep::Failure KeptFolder::make() {
  const auto is_folder = [this](const std::wstring& path) {
    const DWORD attributes = m_calls.file_attributes(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  };
  if (is_folder(m_path)) return {};
  // Each folder on the way, from the first below the root; those that exist stay.
  const std::size_t first = m_path.starts_with(L"\\\\") ? m_path.find(L'\\', 2) + 1 : 3;
  for (std::size_t at = m_path.find_first_of(L"\\/", first); at != std::wstring::npos;
       at = m_path.find_first_of(L"\\/", at + 1)) {
    m_calls.create_directory(m_path.substr(0, at).c_str(), nullptr);
  }
  // A folder that another process made meanwhile counts as made.
  if (m_calls.create_directory(m_path.c_str(), nullptr) || is_folder(m_path)) return {};
  const DWORD error = GetLastError();
  // A file in the folder's place says "already exists"; what is wrong is that it is no folder.
  return system_message(error == ERROR_ALREADY_EXISTS ? ERROR_DIRECTORY : error);
}

std::vector<keep::Entry> KeptFolder::list() {
  std::vector<keep::Entry> entries;
  WIN32_FIND_DATAW found;
  HANDLE search = m_calls.find_first((m_path + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return entries;
  do {
    // Subfolders, "." and ".." among them, are skipped. A folder that cannot be searched lists as
    // empty.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    keep::Entry entry;
    entry.name = to_utf8(found.cFileName);
    // The last write time, as FILETIME's 100-nanosecond ticks, and the size are both joined from
    // their two 32-bit halves.
    entry.modified =
        static_cast<std::int64_t>((std::uint64_t{found.ftLastWriteTime.dwHighDateTime} << 32) |
                                  found.ftLastWriteTime.dwLowDateTime);
    entry.size = (std::uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow;
    entries.push_back(std::move(entry));
  } while (m_calls.find_next(search, &found));
  m_calls.find_close(search);
  return entries;
}

keep::Contents KeptFolder::read(const std::string& name, std::size_t limit) {
  keep::Contents contents;
  // Others may read, write or delete the file while it is open here.
  HANDLE handle = m_calls.create_file(file(name).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // A file that is not there reads as empty.
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
      contents.failure = system_message(error);
    }
    return contents;
  }
  LARGE_INTEGER size{};
  if (!m_calls.file_size(handle, &size)) {
    contents.failure = last_failure();
    m_calls.close_handle(handle);
    return contents;
  }
  const auto whole = static_cast<std::uint64_t>(size.QuadPart);
  // A file of 10 bytes with limit 4 reads 4 bytes and is marked truncated.
  contents.truncated = whole > limit;
  contents.bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(whole, limit)));
  std::size_t done = 0;
  while (done < contents.bytes.size()) {
    DWORD got = 0;
    // Each read asks at most kLargestCall bytes so the count fits a DWORD. A zero read ends early,
    // and the bytes are cut to what came.
    const auto asked = static_cast<DWORD>(std::min(contents.bytes.size() - done, kLargestCall));
    if (!m_calls.read_file(handle, contents.bytes.data() + done, asked, &got, nullptr)) {
      contents.failure = last_failure();
      break;
    }
    if (got == 0) break;  // shorter than it was a moment ago
    done += got;
  }
  m_calls.close_handle(handle);
  // A failed read returns no partial bytes.
  if (!contents.failure.empty()) {
    contents.bytes.clear();
    contents.truncated = false;
  } else {
    contents.bytes.resize(done);
  }
  return contents;
}

keep::Failure KeptFolder::write_all(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const auto asked = static_cast<DWORD>(std::min(bytes.size(), kLargestCall));
    if (!m_calls.write_file(handle, bytes.data(), asked, &written, nullptr)) return last_failure();
    // A write that moves nothing is reported as ERROR_WRITE_FAULT instead of looping forever.
    if (written == 0) return system_message(ERROR_WRITE_FAULT);
    bytes.remove_prefix(written);
  }
  return {};
}

keep::Failure KeptFolder::put_in_place(const std::wstring& made, const std::wstring& target) {
  const bool old_file = m_calls.file_attributes(target.c_str()) != INVALID_FILE_ATTRIBUTES;
  if (old_file) {
    if (m_calls.replace_file(target.c_str(), made.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                             nullptr, nullptr)) {
      return {};
    }
    // The old file went meanwhile: the new one is moved in as the first one is.
    if (GetLastError() != ERROR_FILE_NOT_FOUND) return last_failure();
  }
  // MOVEFILE_WRITE_THROUGH returns only once the move has reached the disk, and REPLACE_EXISTING
  // covers a target that appeared after the check.
  if (m_calls.move_file(made.c_str(), target.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return {};
  }
  return last_failure();
}

keep::Failure KeptFolder::replace(const std::string& name, std::string_view bytes) {
  const std::wstring target = file(name);
  const std::wstring made = target + L".new";
  // Share mode 0 keeps other handles out, and CREATE_ALWAYS truncates a ".new" left behind by an
  // earlier failed run.
  HANDLE handle = m_calls.create_file(made.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return last_failure();
  keep::Failure failure = write_all(handle, bytes);
  if (failure.empty() && !m_calls.flush_file(handle)) failure = last_failure();
  // The handle is closed on every path, before the move. A close failure counts only when nothing
  // failed before.
  if (!m_calls.close_handle(handle) && failure.empty()) failure = last_failure();
  if (failure.empty()) failure = put_in_place(made, target);
  if (!failure.empty()) {
    // The last error is kept across the cleanup so that a caller reading GetLastError sees the
    // failure, not the delete's result.
    const DWORD error = GetLastError();
    m_calls.delete_file(made.c_str());
    SetLastError(error);
  }
  return failure;
}

keep::Failure KeptFolder::rename(const std::string& from, const std::string& to) {
  // Without MOVEFILE_REPLACE_EXISTING, an existing `to` makes the rename fail.
  if (m_calls.move_file(file(from).c_str(), file(to).c_str(), MOVEFILE_WRITE_THROUGH)) return {};
  return last_failure();
}

keep::Failure KeptFolder::remove(const std::string& name) {
  if (m_calls.delete_file(file(name).c_str())) return {};
  const DWORD error = GetLastError();
  // A file already gone counts as removed.
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return {};
  return system_message(error);
}

std::unique_ptr<keep::Lock> KeptFolder::lock(const std::string& name) {
  // No sharing makes a second lock on the same name fail and return null, in this process or
  // another. OPEN_ALWAYS makes the file when it is missing.
  HANDLE handle =
      m_calls.create_file(file(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<FileLock>(handle, m_calls);
}

}  // namespace tavrel::app::win32
