// The Windows back end of the run's log. The log is opened for appending only, so that every write lands
// at its end whoever else appended meanwhile (the uninstaller and its relaunched copy).
//
// The log's path comes from the command line and may lie where others can write (a folder made below a
// drive root lets every signed-in user change it), while the programs run elevated or as SYSTEM. So the
// log is opened as itself, never through a link: its folder is held (so that it cannot be renamed away)
// and must be where its path says, the file is opened without following a reparse point at its name
// (created new when it is missing), and what opened must be a plain file of one name (no hard link to
// another file), again where its path says. Anything else is refused: nothing is written.
#include <windows.h>

#include <cwchar>

#include "platform/run_log.h"
#include "platform/system_library.h"
#include "platform/text.h"

namespace {
constexpr DWORD kNameRoom = 1024;  // a path of up to MAX_PATH characters, with room for the system's forms
constexpr DWORD kLogAccess = FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
constexpr DWORD kLogSharing = FILE_SHARE_READ | FILE_SHARE_WRITE;  // the relaunched copy appends too
constexpr DWORD kNameSurrogate = 0x20000000;  // a reparse tag that names another item: a link of any kind
struct AttributeTag {  // FILE_ATTRIBUTE_TAG_INFO
  DWORD attributes;
  DWORD reparseTag;
};

// Calls newer than the oldest system the programs start on, looked up at run time.
using FinalPathCall = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD, DWORD);
using HandleInformationCall = BOOL(WINAPI*)(HANDLE, int, LPVOID, DWORD);
HMODULE Kernel() { return GetModuleHandleA("kernel32.dll"); }

bool SameName(const wchar_t* a, const wchar_t* b) {
  for (; *a && *b; ++a, ++b) {
    if (*a == *b) continue;
    const uintptr_t upperA = reinterpret_cast<uintptr_t>(CharUpperW(reinterpret_cast<LPWSTR>(uintptr_t(*a))));
    const uintptr_t upperB = reinterpret_cast<uintptr_t>(CharUpperW(reinterpret_cast<LPWSTR>(uintptr_t(*b))));
    if (upperA != upperB) return false;
  }
  return *a == *b;
}

void DropFinalBackslash(wchar_t* path) {
  const size_t length = wcslen(path);
  if (length > 3 && path[length - 1] == L'\\') path[length - 1] = 0;  // "C:\" keeps its backslash
}

// The system's own name of what item is, as a path ("C:\...", "\\server\share\..."), links resolved;
// false when the system cannot say (older than Windows Vista) or the name does not fit.
bool FinalPath(HANDLE item, wchar_t* path) {
  static const FinalPathCall finalPath = FindLibraryCall<FinalPathCall>(Kernel(), "GetFinalPathNameByHandleW");
  wchar_t name[kNameRoom];
  const DWORD length = finalPath ? finalPath(item, name, kNameRoom, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS) : 0;
  if (length == 0 || length >= kNameRoom) return false;
  const wchar_t* from = name;
  path[0] = 0;
  if (wcsncmp(name, L"\\\\?\\UNC\\", 8) == 0) {
    wcscpy(path, L"\\");  // \\?\UNC\server\share is \\server\share
    from = name + 7;
  } else if (wcsncmp(name, L"\\\\?\\", 4) == 0) {
    from = name + 4;
  }
  wcscat(path, from);
  DropFinalBackslash(path);
  return true;
}

// True when item is what path names, with no link on the way: the system's name of it is the path with
// its short names made long.
bool IsWhereNamed(HANDLE item, const wchar_t* path) {
  wchar_t asked[kNameRoom], final[kNameRoom];
  const DWORD length = GetLongPathNameW(path, asked, kNameRoom);
  if (length == 0 || length >= kNameRoom) wcscpy(asked, path);
  DropFinalBackslash(asked);
  return FinalPath(item, final) && SameName(asked, final);
}

// The folder that holds the log, held so that it cannot be renamed or deleted while the log is opened.
HANDLE HoldLogFolder(const wchar_t* folder) {
  HANDLE held = CreateFileW(folder, FILE_READ_ATTRIBUTES | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (held == INVALID_HANDLE_VALUE) return nullptr;
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(held, &information) || !(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
      !IsWhereNamed(held, folder)) {
    CloseHandle(held);
    return nullptr;
  }
  return held;
}

// The log file at path, as itself: an existing file at its name is opened without following a reparse
// point, a missing one is created new (never over anything that appeared meanwhile).
HANDLE OpenLogFile(const wchar_t* path) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    HANDLE log = CreateFileW(path, kLogAccess, kLogSharing, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (log != INVALID_HANDLE_VALUE) return log;
    if (GetLastError() != ERROR_FILE_NOT_FOUND) return nullptr;
    log = CreateFileW(path, kLogAccess, kLogSharing, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                      nullptr);
    if (log != INVALID_HANDLE_VALUE) return log;
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return nullptr;
  }
  return nullptr;  // something keeps appearing and going at the name (or a link that leads nowhere)
}

bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

// The opened log when it is a plain file of one name (null, and the handle closed, otherwise). A reparse
// point that is no link (a compressed, deduplicated or cloud file: the file itself) is opened again for
// its contents, and must be the same file.
HANDLE AcceptPlainFile(HANDLE log, const wchar_t* path) {
  BY_HANDLE_FILE_INFORMATION information;
  if (GetFileType(log) != FILE_TYPE_DISK || !GetFileInformationByHandle(log, &information) ||
      (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) ||
      information.nNumberOfLinks != 1) {
    CloseHandle(log);
    return nullptr;
  }
  if (!(information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) return log;
  static const HandleInformationCall tagOf =
      FindLibraryCall<HandleInformationCall>(Kernel(), "GetFileInformationByHandleEx");
  AttributeTag tag = {};
  const bool isLink = !tagOf || !tagOf(log, 9 /* FileAttributeTagInfo */, &tag, sizeof tag) || (tag.reparseTag & kNameSurrogate);
  CloseHandle(log);
  if (isLink) return nullptr;
  log = CreateFileW(path, kLogAccess, kLogSharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  BY_HANDLE_FILE_INFORMATION again;
  if (log == INVALID_HANDLE_VALUE) return nullptr;
  if (!GetFileInformationByHandle(log, &again) || !SameFile(information, again) || again.nNumberOfLinks != 1) {
    CloseHandle(log);
    return nullptr;
  }
  return log;
}
}  // namespace

LogHandle SystemOpenLog(const char* path) {
  // The path in the program's code page (UTF-8 where the program runs with it), opened in UTF-16.
  wchar_t given[kNameRoom], full[kNameRoom], folder[kNameRoom];
  if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path, -1, given, MAX_PATH) <= 0) return nullptr;
  wchar_t* leaf = nullptr;
  const DWORD length = GetFullPathNameW(given, kNameRoom, full, &leaf);
  // A file name of its own (not a folder's path, nor a stream of a file).
  if (length == 0 || length >= kNameRoom || !leaf || !*leaf || wcschr(leaf, L':')) return nullptr;
  const size_t folderLength = size_t(leaf - full);
  wmemcpy(folder, full, folderLength);  // with its final backslash: "C:\" names the root
  folder[folderLength] = 0;
  HANDLE held = HoldLogFolder(folder);
  if (!held) return nullptr;
  HANDLE log = OpenLogFile(full);
  if (log) log = AcceptPlainFile(log, full);
  if (log && !IsWhereNamed(log, full)) {  // Wine follows a link even when asked for the link itself
    CloseHandle(log);
    log = nullptr;
  }
  CloseHandle(held);
  return log;
}

void SystemCloseLog(LogHandle log) { CloseHandle(static_cast<HANDLE>(log)); }

bool SystemAppendLog(LogHandle log, const char* bytes, uint32_t count) {
  DWORD written = 0;
  return WriteFile(static_cast<HANDLE>(log), bytes, count, &written, nullptr) && written == count;
}

void SystemLogTime(char* text, size_t capacity) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  char field[8];
  FormatText(text, capacity, "%u-", unsigned(now.wYear));
  const WORD parts[] = {now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
  const char* const after[] = {"-", " ", ":", ":", ""};
  for (int i = 0; i < 5; ++i) {
    FormatText(field, sizeof field, parts[i] < 10 ? "0%u%s" : "%u%s", unsigned(parts[i]), after[i]);
    AppendText(text, capacity, field);
  }
}

void SystemLogProgram(char* text, size_t capacity) {
  char path[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  path[MAX_PATH - 1] = 0;  // a name cut short at MAX_PATH is not terminated on older systems
  FormatText(text, capacity, "%s[%u]", LastPathPart(path), unsigned(GetCurrentProcessId()));
}

bool SystemToUtf8(const char* text, char* utf8, size_t capacity) {
  wchar_t wide[1024];
  utf8[0] = 0;
  int n = MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 1024);
  if (n <= 0) {  // longer than the buffer: the part that fits
    n = MultiByteToWideChar(CP_ACP, 0, text, 1023, wide, 1023);
    wide[n > 0 ? n : 0] = 0;
  }
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8, int(capacity), nullptr, nullptr);
  if (bytes <= 0) utf8[0] = 0;
  return bytes > 0;
}
