// SPDX-License-Identifier: MIT
// The folder the window keeps its documents in on Windows, %LOCALAPPDATA%\Tavrel: the keeping
// store's file calls over the system's wide-character API. Every system call goes through a
// table that the tests replace, one step at a time, to make it fail.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/keep/folder.h"

namespace tavrel::app::win32 {

// The system calls the folder makes; each may be replaced by a function of the same shape.
struct FileCalls {
  decltype(&::CreateFileW) create_file = &::CreateFileW;
  decltype(&::WriteFile) write_file = &::WriteFile;
  decltype(&::ReadFile) read_file = &::ReadFile;
  decltype(&::GetFileSizeEx) file_size = &::GetFileSizeEx;
  decltype(&::FlushFileBuffers) flush_file = &::FlushFileBuffers;
  decltype(&::CloseHandle) close_handle = &::CloseHandle;
  decltype(&::ReplaceFileW) replace_file = &::ReplaceFileW;
  decltype(&::MoveFileExW) move_file = &::MoveFileExW;
  decltype(&::DeleteFileW) delete_file = &::DeleteFileW;
  decltype(&::CreateDirectoryW) create_directory = &::CreateDirectoryW;
  decltype(&::GetFileAttributesW) file_attributes = &::GetFileAttributesW;
  decltype(&::FindFirstFileW) find_first = &::FindFirstFileW;
  decltype(&::FindNextFileW) find_next = &::FindNextFileW;
  decltype(&::FindClose) find_close = &::FindClose;
};

// Returns the folder the window keeps its documents in: %LOCALAPPDATA%\Tavrel (the user's local
// application data folder when the variable is unset or not absolute); empty when there is none.
std::wstring kept_folder_path();

// Returns the system's text for an error code (GetLastError), in UTF-8, for the user.
std::string system_message(DWORD error);

class KeptFolder : public keep::Folder {
 public:
  // The folder at `path` (absolute), through `calls`.
  explicit KeptFolder(std::wstring path, const FileCalls& calls = FileCalls{});

  std::string path() const override;
  std::string path_of(const std::string& name) const override;
  keep::Failure make() override;
  std::vector<keep::Entry> list() override;
  keep::Contents read(const std::string& name, std::size_t limit) override;
  // Writes a file beside the old one ("<name>.new", opened for this process alone), flushes it
  // to the disk, then puts it in the old one's place: ReplaceFileW, or MoveFileExW when there is
  // no old file yet. On failure the new file goes and the old one stays as it was.
  keep::Failure replace(const std::string& name, std::string_view bytes) override;
  keep::Failure rename(const std::string& from, const std::string& to) override;
  keep::Failure remove(const std::string& name) override;
  // The file `name` opened with no sharing, removed when closed: the system closes it however
  // the process ends.
  std::unique_ptr<keep::Lock> lock(const std::string& name) override;

 private:
  std::wstring file(const std::string& name) const;
  // Returns the failure for the last error of a system call.
  keep::Failure last_failure() const;
  keep::Failure write_all(HANDLE file, std::string_view bytes);
  keep::Failure put_in_place(const std::wstring& made, const std::wstring& target);

  std::wstring m_path;
  FileCalls m_calls;
};

}  // namespace tavrel::app::win32
