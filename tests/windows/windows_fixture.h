// Helpers of the Windows tests: a private folder under the temporary folder, removed with everything in
// it at the end, and plain file helpers written directly on Win32 (independent of the code under test).
#pragma once
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// An ANSI path as the program's code page spells it.
inline std::wstring Widen(const std::string& path) {
  wchar_t wide[MAX_PATH * 2] = L"";
  MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH * 2);
  return wide;
}

inline void WriteBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD put = 0;
  if (h != INVALID_HANDLE_VALUE) {
    WriteFile(h, bytes.data(), DWORD(bytes.size()), &put, nullptr);
    CloseHandle(h);
  }
}

inline std::string ReadBytes(const std::wstring& path) {
  std::string bytes;
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "<missing>";
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(h, chunk, sizeof chunk, &got, nullptr) && got) bytes.append(chunk, got);
  CloseHandle(h);
  return bytes;
}

inline void WriteBytes(const std::string& path, const std::string& bytes) { WriteBytes(Widen(path), bytes); }
inline std::string ReadBytes(const std::string& path) { return ReadBytes(Widen(path)); }

// Removes a tree, read-only files included.
inline void DeleteTree(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      std::wstring path = folder + L"\\" + name;
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) DeleteTree(path);
      else DeleteFileW(path.c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(folder.c_str());
}
inline void DeleteTree(const std::string& folder) { DeleteTree(Widen(folder)); }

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

// Names outside the ANSI code page: the tests reach them wide, whatever code page the program runs with.

// The text as UTF-8, the programs' code page since Windows 10 1903 (their manifest asks for it).
inline std::string Utf8(const std::wstring& text) {
  char out[MAX_PATH * 4] = "";
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out, sizeof out, nullptr, nullptr);
  return out;
}

// True when tests/windows/run.sh runs the program as older systems run the programs: with the system's
// code page, the manifest's UTF-8 not applied.
inline bool RunsWithTheSystemsCodePage() { return GetEnvironmentVariableA("ZARLO_SYSTEM_CODE_PAGE", nullptr, 0) > 0; }

// The names in a folder (without the dot folders); empty when it cannot be listed.
inline std::vector<std::wstring> FolderNames(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

// An environment variable set for the scope of a test, and set back (or removed) after it.
class ScopedVariable {
 public:
  ScopedVariable(const wchar_t* name, const std::wstring& value) : name_(name) {
    wchar_t saved[1024];
    const DWORD n = GetEnvironmentVariableW(name, saved, 1024);
    had_ = n > 0 && n < 1024;
    if (had_) saved_ = saved;
    SetEnvironmentVariableW(name, value.c_str());
  }
  ~ScopedVariable() { SetEnvironmentVariableW(name_.c_str(), had_ ? saved_.c_str() : nullptr); }

 private:
  std::wstring name_, saved_;
  bool had_ = false;
};

// One of the current user's shell folders named elsewhere for the scope of a test, as a user (or an
// administrator's folder redirection) names it, and set back after it.
class RedirectedShellFolder {
 public:
  RedirectedShellFolder(const wchar_t* value, const std::wstring& path) : value_(value) {
    RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders", 0,
                  KEY_QUERY_VALUE | KEY_SET_VALUE, &key_);
    wchar_t saved[MAX_PATH] = L"";
    DWORD size = sizeof saved - sizeof(wchar_t);
    had_ = key_ && RegQueryValueExW(key_, value, nullptr, &type_, reinterpret_cast<BYTE*>(saved), &size) == 0;
    if (had_) saved_ = saved;
    set_ = key_ && RegSetValueExW(key_, value, 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                                  DWORD((path.size() + 1) * sizeof(wchar_t))) == 0;
  }
  ~RedirectedShellFolder() {
    if (!key_) return;
    if (had_) RegSetValueExW(key_, value_.c_str(), 0, type_, reinterpret_cast<const BYTE*>(saved_.c_str()),
                             DWORD((saved_.size() + 1) * sizeof(wchar_t)));
    else RegDeleteValueW(key_, value_.c_str());
    RegCloseKey(key_);
  }
  bool set() const { return set_; }

 private:
  std::wstring value_, saved_;
  HKEY key_ = nullptr;
  DWORD type_ = REG_EXPAND_SZ;
  bool had_ = false, set_ = false;
};
