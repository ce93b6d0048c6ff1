// SPDX-License-Identifier: MIT
// A program linked with the DLL search rule does not pick up a DLL planted beside it (as in a
// Downloads folder), while System32's DLLs still load by name.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/win32/dll_search.h"

namespace {

std::wstring folder_of_program() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path);
  return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

TEST(DllSearch, PlantedDllBesideTheProgramIsNotLoadedByName) {
  EXPECT_TRUE(tavrel::app::win32::dll_search_is_system32_only());
  const std::wstring planted = folder_of_program() + L"tavrel_planted.dll";
  ASSERT_NE(GetFileAttributesW(planted.c_str()), INVALID_FILE_ATTRIBUTES)
      << "the planted DLL is missing beside the program";

  EXPECT_EQ(LoadLibraryW(L"tavrel_planted.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

  // The DLL itself loads when asked for by its full path, and System32's by name.
  HMODULE by_path = LoadLibraryW(planted.c_str());
  EXPECT_NE(by_path, nullptr);
  if (by_path != nullptr) FreeLibrary(by_path);
  HMODULE system = LoadLibraryW(L"version.dll");
  EXPECT_NE(system, nullptr);
  if (system != nullptr) FreeLibrary(system);
}

}  // namespace
