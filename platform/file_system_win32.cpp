// The Win32 back end of the file access layer: the calls and parameters that ship.
#include <windows.h>

#include "platform/file_system.h"
#include "platform/owned.h"
#include "platform/process_state.h"
#include "platform/text.h"

namespace {
HANDLE AsHandle(FileHandle handle) { return static_cast<HANDLE>(handle); }
}  // namespace

FileHandle SystemOpenProgram() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  return h == INVALID_HANDLE_VALUE ? nullptr : h;
}

void SystemClose(FileHandle handle) { CloseHandle(AsHandle(handle)); }

bool SystemRead(FileHandle handle, void* dest, uint32_t count, uint32_t* done) {
  DWORD got = 0;
  BOOL ok = ReadFile(AsHandle(handle), dest, count, &got, nullptr);
  *done = got;
  return ok != FALSE;
}

bool SystemWrite(FileHandle handle, const void* source, uint32_t count, uint32_t* done) {
  DWORD put = 0;
  BOOL ok = WriteFile(AsHandle(handle), source, count, &put, nullptr);
  *done = put;
  return ok != FALSE;
}

uint32_t SystemFileSize(FileHandle handle) { return GetFileSize(AsHandle(handle), nullptr); }

uint32_t SystemSeek(FileHandle handle, uint32_t offset, bool fromEnd) {
  return SetFilePointer(AsHandle(handle), fromEnd ? 0 : LONG(offset), nullptr, fromEnd ? FILE_END : FILE_BEGIN);
}

FoundKind SystemFindFirst(const char* pattern) {
  // A plain name (nothing in its last part that a search would treat as a wildcard or a stream) is
  // looked up directly: one attribute query instead of a folder search, with the same answer. An empty
  // last part (a trailing backslash) goes to the search, which finds nothing there.
  const char* leaf = LastPathPart(pattern);
  bool plain = *leaf != 0;
  for (const char* p = leaf; *p && plain; ++p)
    plain = *p != '*' && *p != '?' && *p != '<' && *p != '>' && *p != '"' && *p != ':';
  if (plain) {
    const DWORD attributes = GetFileAttributesA(pattern);
    if (attributes == INVALID_FILE_ATTRIBUTES) return FoundKind::Nothing;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? FoundKind::Folder : FoundKind::File;
  }
  WIN32_FIND_DATAA data;
  if (!OwnedFind(FindFirstFileA(pattern, &data))) return FoundKind::Nothing;
  return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FoundKind::Folder : FoundKind::File;
}

void SystemSleep(uint32_t milliseconds) { Sleep(milliseconds); }

// Shown only: ShowMessage has noted it in the log, and an unattended run never comes here.
void SystemShowMessage(const char* text) {
  SetFocus(gBackgroundWindow);
  MessageBoxA(gBackgroundWindow, text, gCaption, MB_ICONEXCLAMATION | MB_SETFOREGROUND | MB_TOPMOST);
}

bool SystemSetFileStamp(FileHandle handle, uint64_t filetime) {
  FILETIME ft;
  ft.dwLowDateTime = DWORD(filetime);
  ft.dwHighDateTime = DWORD(filetime >> 32);
  return SetFileTime(AsHandle(handle), &ft, &ft, &ft) != FALSE;
}

bool SystemCreateFolder(const char* path) { return CreateDirectoryA(path, nullptr) != FALSE; }
