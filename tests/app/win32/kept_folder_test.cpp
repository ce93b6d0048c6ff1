// SPDX-License-Identifier: MIT
// The kept folder on Windows (run under Wine): its file calls on a real folder whose path is not
// ASCII, and every step of a replace failing in turn through the table of system calls, which
// must leave the last good copy and no half-written file.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/win32/kept_folder.h"
#include "app/win32/kept_text.h"

namespace tavrel::app::win32 {
namespace {

// The step of a replace that fails, and how often WriteFile has been called while it is set.
enum class Step { kNone, kCreate, kWrite, kFlush, kClose, kReplace, kMove };
Step g_failing = Step::kNone;
int g_writes = 0;

HANDLE WINAPI create_file(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                          DWORD disposition, DWORD flags, HANDLE from) {
  if (g_failing == Step::kCreate && disposition == CREATE_ALWAYS) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  return CreateFileW(name, access, share, security, disposition, flags, from);
}

// Half the bytes reach the file, then the disk is full.
BOOL WINAPI write_file(HANDLE file, LPCVOID bytes, DWORD size, LPDWORD written, LPOVERLAPPED at) {
  if (g_failing == Step::kWrite && g_writes++ > 0) {
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
  }
  return WriteFile(file, bytes, g_failing == Step::kWrite ? size / 2 : size, written, at);
}

BOOL WINAPI flush_file(HANDLE file) {
  if (g_failing == Step::kFlush) {
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
  }
  return FlushFileBuffers(file);
}

// The handle is closed, and the close reports the write that the system could not finish.
BOOL WINAPI close_handle(HANDLE handle) {
  const BOOL closed = CloseHandle(handle);
  if (g_failing == Step::kClose) {
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
  }
  return closed;
}

BOOL WINAPI replace_file(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags,
                         LPVOID exclude, LPVOID reserved) {
  if (g_failing == Step::kReplace) {
    SetLastError(ERROR_UNABLE_TO_REMOVE_REPLACED);
    return FALSE;
  }
  return ReplaceFileW(replaced, replacement, backup, flags, exclude, reserved);
}

BOOL WINAPI move_file(LPCWSTR from, LPCWSTR to, DWORD flags) {
  if (g_failing == Step::kMove) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return MoveFileExW(from, to, flags);
}

FileCalls failing_calls() {
  FileCalls calls;
  calls.create_file = &create_file;
  calls.write_file = &write_file;
  calls.flush_file = &flush_file;
  calls.close_handle = &close_handle;
  calls.replace_file = &replace_file;
  calls.move_file = &move_file;
  return calls;
}

// A folder of its own under the temporary folder, its name not ASCII, removed afterwards.
class KeptFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    m_path = std::wstring(temp) + L"tavrel-保存-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
             std::to_wstring(++s_count);
    g_failing = Step::kNone;
    g_writes = 0;
  }
  void TearDown() override {
    g_failing = Step::kNone;
    remove_tree(m_path);
  }

  static void remove_tree(const std::wstring& path) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
          remove_tree(path + L"\\" + name);
        } else {
          DeleteFileW((path + L"\\" + name).c_str());
        }
      } while (FindNextFileW(search, &found));
      FindClose(search);
    }
    RemoveDirectoryW(path.c_str());
  }

  // Returns the folder's file names, sorted.
  static std::vector<std::string> names(KeptFolder& folder) {
    std::vector<std::string> all;
    for (const keep::Entry& entry : folder.list()) all.push_back(entry.name);
    std::sort(all.begin(), all.end());
    return all;
  }

  std::wstring m_path;
  static inline int s_count = 0;
};

TEST_F(KeptFolderTest, MakesReplacesAndReadsFiles) {
  KeptFolder folder(m_path + L"\\下层\\Tavrel");
  ASSERT_EQ(folder.make(), "");
  ASSERT_EQ(folder.make(), "");  // once more: the folder is there
  ASSERT_EQ(folder.replace("document-1.txt", "第一\n1+1"), "");
  ASSERT_EQ(folder.replace("document-1.txt", "第二\n2+2"), "");  // over the old one
  EXPECT_EQ(folder.read("document-1.txt", 1000).bytes, "第二\n2+2");
  EXPECT_EQ(names(folder), std::vector<std::string>{"document-1.txt"});
  const std::vector<keep::Entry> entries = folder.list();
  EXPECT_EQ(entries.at(0).size, std::string("第二\n2+2").size());
  EXPECT_GT(entries.at(0).modified, 0);

  const keep::Contents part = folder.read("document-1.txt", 3);
  EXPECT_EQ(part.bytes, "第");
  EXPECT_TRUE(part.truncated);
  const keep::Contents missing = folder.read("document-9.txt", 1000);
  EXPECT_EQ(missing.failure, "");
  EXPECT_EQ(missing.bytes, "");

  EXPECT_EQ(folder.path(), folder.path_of("x.txt").substr(0, folder.path().size()));
  EXPECT_NE(folder.path().find("下层"), std::string::npos);
}

TEST_F(KeptFolderTest, RenamesNeverOverAFileAndRemoves) {
  KeptFolder folder(m_path);
  ASSERT_EQ(folder.make(), "");
  ASSERT_EQ(folder.replace("a.txt", "a"), "");
  ASSERT_EQ(folder.replace("b.txt", "b"), "");
  EXPECT_NE(folder.rename("a.txt", "b.txt"), "");
  EXPECT_EQ(folder.read("b.txt", 10).bytes, "b");
  EXPECT_EQ(folder.rename("a.txt", "c.txt"), "");
  EXPECT_EQ(names(folder), (std::vector<std::string>{"b.txt", "c.txt"}));
  EXPECT_EQ(folder.remove("c.txt"), "");
  EXPECT_EQ(folder.remove("c.txt"), "");  // gone already: no failure
  EXPECT_EQ(names(folder), std::vector<std::string>{"b.txt"});
}

TEST_F(KeptFolderTest, LocksANameForOneHolderAndRemovesItsFile) {
  KeptFolder folder(m_path);
  ASSERT_EQ(folder.make(), "");
  std::unique_ptr<keep::Lock> first = folder.lock("document-1.lock");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(folder.lock("document-1.lock"), nullptr);
  EXPECT_NE(folder.lock("document-2.lock"), nullptr);
  first.reset();
  EXPECT_EQ(names(folder), std::vector<std::string>{});
  EXPECT_NE(folder.lock("document-1.lock"), nullptr);
}

TEST_F(KeptFolderTest, SaysWhyAFolderCannotBeMade) {
  // A file where the folder should be.
  KeptFolder above(m_path);
  ASSERT_EQ(above.make(), "");
  ASSERT_EQ(above.replace("Tavrel", "not a folder"), "");
  KeptFolder folder(m_path + L"\\Tavrel");
  const keep::Failure failure = folder.make();
  EXPECT_NE(failure, "");
  EXPECT_EQ(failure.find("系统错误"), std::string::npos) << failure;  // the system's own text
  EXPECT_NE(folder.replace("document-1.txt", "x"), "");
}

// Every step of a replace failing in turn, with an old copy and without one: the replace says
// so, the old copy stays whole, no new file is left behind, and the next replace succeeds.
TEST_F(KeptFolderTest, AFailingStepLeavesTheLastGoodCopy) {
  struct Row {
    const char* name;
    Step step;
    bool old_copy;
  };
  const Row rows[] = {
      {"create_first", Step::kCreate, false}, {"create", Step::kCreate, true},
      {"write_first", Step::kWrite, false},   {"write", Step::kWrite, true},
      {"flush_first", Step::kFlush, false},   {"flush", Step::kFlush, true},
      {"close_first", Step::kClose, false},   {"close", Step::kClose, true},
      {"move_first", Step::kMove, false},     {"replace", Step::kReplace, true},
  };
  const std::string good = "上次的\n" + std::string(100000, '7');
  const std::string next = "这次的\n" + std::string(200000, '8');
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    remove_tree(m_path);
    KeptFolder folder(m_path, failing_calls());
    ASSERT_EQ(folder.make(), "");
    if (row.old_copy) {
      ASSERT_EQ(folder.replace("document-1.txt", good), "");
    }
    g_failing = row.step;
    g_writes = 0;
    const keep::Failure failure = folder.replace("document-1.txt", next);
    g_failing = Step::kNone;
    EXPECT_NE(failure, "");
    if (row.old_copy) {
      EXPECT_EQ(folder.read("document-1.txt", 1 << 20).bytes, good);
      EXPECT_EQ(names(folder), std::vector<std::string>{"document-1.txt"});
    } else {
      EXPECT_EQ(names(folder), std::vector<std::string>{});
    }
    EXPECT_EQ(folder.replace("document-1.txt", next), "");
    EXPECT_EQ(folder.read("document-1.txt", 1 << 20).bytes, next);
  }
}

TEST(KeptFolderPath, IsTavrelInLocalAppData) {
  wchar_t saved[MAX_PATH] = {};
  GetEnvironmentVariableW(L"LOCALAPPDATA", saved, MAX_PATH);
  SetEnvironmentVariableW(L"LOCALAPPDATA", L"D:\\用户\\Local");
  EXPECT_EQ(kept_folder_path(), L"D:\\用户\\Local\\Tavrel");
  // Not an absolute path: the user's local application data folder, as the system has it.
  SetEnvironmentVariableW(L"LOCALAPPDATA", L"relative");
  const std::wstring fallback = kept_folder_path();
  EXPECT_TRUE(fallback.size() > 10 && fallback[1] == L':' && fallback.ends_with(L"\\Tavrel"));
  SetEnvironmentVariableW(L"LOCALAPPDATA", saved);
}

TEST(KeptText, ConvertsLineBreaksBothWays) {
  EXPECT_EQ(kept_utf8(L"1+1\r\n苹果\r2\n\r\n"), "1+1\n苹果\n2\n\n");
  EXPECT_EQ(kept_utf8(std::wstring(L"a") + wchar_t{0xD800} + L"b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(kept_utf8(L"\U0001F600"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(box_text("1+1\n苹果\n\n"), L"1+1\r\n苹果\r\n\r\n");
  const std::wstring text = L"ab\r\n\r\n\U0001F600x";
  EXPECT_EQ(box_text(kept_utf8(text)), text);
}

TEST(KeptText, PlacesAndOffsetsAgree) {
  const std::wstring text = L"ab\r\n\r\n\U0001F600x";  // lines "ab", "", and a pair then x
  struct Row {
    const char* name;
    keep::Place place;
    std::size_t offset;
  };
  const Row rows[] = {
      {"start", {0, 0}, 0},      {"first_line_end", {0, 2}, 2}, {"empty_line", {1, 0}, 4},
      {"after_pair", {2, 2}, 8}, {"text_end", {2, 3}, 9},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(place_at(text, row.offset), row.place);
    EXPECT_EQ(offset_of(text, row.place), row.offset);
  }
  // Clamped: past a line's end, past the last line, inside a surrogate pair.
  EXPECT_EQ(offset_of(text, {0, 50}), 2u);
  EXPECT_EQ(offset_of(text, {9, 0}), 6u);
  EXPECT_EQ(offset_of(text, {2, 1}), 6u);
  EXPECT_EQ(offset_of(L"", {3, 3}), 0u);
}

}  // namespace
}  // namespace tavrel::app::win32
