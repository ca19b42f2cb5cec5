#include "platform/link_guard.h"

#include <cwchar>

#include "platform/owned.h"
#include "platform/text.h"

namespace {
// Vista's calls, looked up at run time so that the programs still start on older systems; there the
// guard falls back to the reparse-point attribute of every part of the path.
using FinalPathCall = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD, DWORD);
using SetInformationCall = BOOL(WINAPI*)(HANDLE, int, LPVOID, DWORD);
constexpr int kFileDispositionInfo = 4;
constexpr DWORD kOpenReparsePoint = 0x00200000;  // FILE_FLAG_OPEN_REPARSE_POINT
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// A final path is at most the longest extended-length name.
constexpr DWORD kFinalSize = 32768;

struct VistaCalls {
  FinalPathCall finalPath;
  SetInformationCall setInformation;
};

const VistaCalls& Calls() {
  static VistaCalls calls = [] {
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    VistaCalls found = {};
    if (kernel) {
      found.finalPath = reinterpret_cast<FinalPathCall>(
          reinterpret_cast<void*>(GetProcAddress(kernel, "GetFinalPathNameByHandleW")));
      found.setInformation = reinterpret_cast<SetInformationCall>(
          reinterpret_cast<void*>(GetProcAddress(kernel, "SetFileInformationByHandle")));
    }
    return found;
  }();
  return calls;
}

wchar_t gFinal[kFinalSize];       // the final path of the item being checked
wchar_t gTrusted[kWidePathSize];  // the trusted folder as last written...
wchar_t gTrustedFinal[kFinalSize];  // ...and its final path, so a walk resolves its folder once

wchar_t Upper(wchar_t c) {
  return wchar_t(reinterpret_cast<uintptr_t>(CharUpperW(reinterpret_cast<LPWSTR>(uintptr_t(c)))));
}

// Compares count characters without regard to letter case, '/' and '\' alike.
bool SameText(const wchar_t* a, const wchar_t* b, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    wchar_t x = a[i] == L'/' ? L'\\' : a[i];
    wchar_t y = b[i] == L'/' ? L'\\' : b[i];
    if (x != y && Upper(x) != Upper(y)) return false;
  }
  return true;
}

HANDLE OpenItem(const wchar_t* path, DWORD access) {
  return CreateFileW(path, access, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | kOpenReparsePoint,
                     nullptr);
}

// The final path of an open item without its "\\?\" prefix ("\\?\UNC\" becomes "\\"); false when the
// system cannot name it.
bool FinalPath(HANDLE item, wchar_t* out) {
  DWORD n = Calls().finalPath(item, out, kFinalSize, 0);
  if (n == 0 || n >= kFinalSize) return false;
  const wchar_t* from = out;
  if (SameText(out, L"\\\\?\\UNC\\", 8)) {
    from = out + 6;
    out[6] = L'\\';
  } else if (SameText(out, L"\\\\?\\", 4)) {
    from = out + 4;
  }
  size_t length = wcslen(from);
  for (size_t i = 0; i <= length; ++i) out[i] = from[i];
  DropFinalBackslash(out);  // a drive root ends with one
  return true;
}

// The trusted folder's final path, resolved again only when the folder changes.
const wchar_t* TrustedFinal(const wchar_t* path, size_t trusted) {
  while (trusted && IsPathSeparator(path[trusted - 1])) --trusted;
  if (trusted == 0 || trusted >= kWidePathSize) return nullptr;
  if (wcslen(gTrusted) == trusted && SameText(gTrusted, path, trusted) && gTrustedFinal[0]) return gTrustedFinal;
  for (size_t i = 0; i < trusted; ++i) gTrusted[i] = path[i];
  gTrusted[trusted] = 0;
  gTrustedFinal[0] = 0;
  // "D:" alone names the drive's current folder; its root is "D:\".
  wchar_t root[4] = {gTrusted[0], L':', L'\\', 0};
  bool drive = trusted == 2 && gTrusted[1] == L':';
  OwnedHandle folder(OpenItem(drive ? root : gTrusted, FILE_READ_ATTRIBUTES));
  if (!folder) return nullptr;
  bool named = FinalPath(folder.Get(), gTrustedFinal);
  if (!named) gTrustedFinal[0] = 0;
  return named ? gTrustedFinal : nullptr;
}

// True when the open item's final path is the trusted folder's followed by path's rest (its first
// `length` characters from `trusted` on).
bool IsNamedAsWritten(HANDLE item, const wchar_t* path, size_t trusted, size_t length) {
  const wchar_t* base = TrustedFinal(path, trusted);
  if (!base || !FinalPath(item, gFinal)) return false;
  size_t baseLength = wcslen(base);
  while (trusted < length && IsPathSeparator(path[trusted])) ++trusted;
  if (trusted >= length) return wcslen(gFinal) == baseLength && SameText(gFinal, base, baseLength);
  size_t rest = length - trusted;
  return wcslen(gFinal) == baseLength + 1 + rest && SameText(gFinal, base, baseLength) &&
         gFinal[baseLength] == L'\\' && SameText(gFinal + baseLength + 1, path + trusted, rest);
}

// Without Vista's calls: no part below the trusted folder may carry the reparse-point attribute.
bool HasNoReparsePart(const wchar_t* path, size_t trusted) {
  wchar_t part[kWidePathSize];
  size_t length = wcslen(path);
  if (length >= kWidePathSize) return false;
  for (size_t i = 0; i <= length; ++i) {
    part[i] = path[i];
    bool end = i == length || IsPathSeparator(path[i]);
    if (!end || i <= trusted) continue;
    part[i] = 0;
    DWORD attributes = GetFileAttributesW(part);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
    part[i] = path[i];
  }
  return true;
}
}  // namespace

bool IsReachedDirectly(const wchar_t* path, size_t trusted) {
  size_t length = wcslen(path);
  if (length >= kWidePathSize || trusted > length) return false;
  if (!Calls().finalPath) return HasNoReparsePart(path, trusted);
  wchar_t part[kWidePathSize];
  for (size_t i = 0; i <= length; ++i) part[i] = path[i];
  // From the whole path up to its deepest existing part, never above the trusted folder.
  for (size_t end = length; end > 0;) {
    part[end] = 0;
    OwnedHandle item(OpenItem(part, FILE_READ_ATTRIBUTES));
    if (item) return IsNamedAsWritten(item.Get(), part, trusted, end);
    DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return false;
    do --end;
    while (end > trusted && part[end] != L'\\' && part[end] != L'/');
    if (end <= trusted) break;
  }
  // Nothing below the trusted folder exists yet: the folder itself is all there is to reach.
  return TrustedFinal(path, trusted) != nullptr;
}

bool DeleteReachedItem(const wchar_t* path, size_t trusted) {
  size_t length = wcslen(path);
  if (length >= kWidePathSize || trusted > length) return false;
  if (!Calls().finalPath || !Calls().setInformation) {
    if (!HasNoReparsePart(path, trusted)) return false;
    DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryW(path) != FALSE : DeleteFileW(path) != FALSE;
  }
  // Opened as itself (a link as the link), checked and deleted through the same handle, so nothing can
  // be swapped in between.
  OwnedHandle item(OpenItem(path, DELETE | FILE_READ_ATTRIBUTES));
  if (!item || !IsNamedAsWritten(item.Get(), path, trusted, length)) return false;
  BOOLEAN dispose = TRUE;
  return Calls().setInformation(item.Get(), kFileDispositionInfo, &dispose, sizeof dispose) != FALSE;
}

bool WidenPath(const char* path, wchar_t* wide) {
  int n = MultiByteToWideChar(CP_ACP, 0, path, -1, wide, int(kWidePathSize));
  if (n <= 0) wide[0] = 0;
  return n > 0;
}

size_t WideLength(const char* path, size_t count) {
  return count ? size_t(MultiByteToWideChar(CP_ACP, 0, path, int(count), nullptr, 0)) : 0;
}
