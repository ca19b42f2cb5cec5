// Helpers of the Windows tests: a private folder under the temporary folder, removed with everything in
// it at the end, and plain file helpers written directly on Win32 (independent of the code under test).
#pragma once
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/held_folder.h"

// Each test is a run of its own: the game folders a test's run held are let go after it.
class ReleaseGameFoldersAfterEachTest : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override { ReleaseGameFolders(); }
};
inline const bool kGameFoldersReleased = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ReleaseGameFoldersAfterEachTest);
  return true;
}();

inline bool PathExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

inline bool IsFolder(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD put = 0;
  if (h != INVALID_HANDLE_VALUE) {
    WriteFile(h, bytes.data(), DWORD(bytes.size()), &put, nullptr);
    CloseHandle(h);
  }
}

inline std::string ReadBytes(const std::string& path) {
  std::string bytes;
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "<missing>";
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(h, chunk, sizeof chunk, &got, nullptr) && got) bytes.append(chunk, got);
  CloseHandle(h);
  return bytes;
}

// Removes a tree, read-only files included.
inline void DeleteTree(const std::string& folder) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      std::string path = folder + "\\" + name;
      SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) DeleteTree(path);
      else DeleteFileA(path.c_str());
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  RemoveDirectoryA(folder.c_str());
}

// Creates every folder of a path (backslashes), the last part included.
inline void MakeFolders(const std::string& path) {
  for (size_t i = 3; i <= path.size(); ++i)
    if (i == path.size() || path[i] == '\\') CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
}

class WinTempFolder {
 public:
  WinTempFolder() {
    static int count;
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    path_ = std::string(base) + "zarlo-wt-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++count);
    DeleteTree(path_);
    CreateDirectoryA(path_.c_str(), nullptr);
  }
  ~WinTempFolder() { DeleteTree(path_); }
  // Without a final backslash.
  const std::string& path() const { return path_; }
  // With the final backslash, the form of the installation folder.
  std::string folder() const { return path_ + "\\"; }
  std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

 private:
  std::string path_;
};

// True when the folder at path is where the path says, with no link on the way leading it elsewhere.
// Tests that make folders inside the user's shell folders ask first: in a Wine prefix those are links to
// the Linux home folder unless the prefix was made otherwise (tests/windows/run.sh makes them real
// folders of the prefixes it creates).
inline bool IsWhereNamed(const std::string& path) {
  using FinalPathCall = DWORD(WINAPI*)(HANDLE, wchar_t*, DWORD, DWORD);
  FinalPathCall finalPath = reinterpret_cast<FinalPathCall>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetFinalPathNameByHandleW")));
  wchar_t named[MAX_PATH + 4] = L"\\\\?\\";
  if (!finalPath || !MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, named + 4, MAX_PATH)) return false;
  HANDLE folder = CreateFileW(named + 4, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return false;
  wchar_t final[1024] = {};
  DWORD n = finalPath(folder, final, 1024, 0);
  CloseHandle(folder);
  return n && n < 1024 && CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, final, -1, named, -1) == CSTR_EQUAL;
}
