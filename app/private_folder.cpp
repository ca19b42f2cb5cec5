#include "app/private_folder.h"

#include <sddl.h>

#include <cwchar>

#include "platform/wide_path.h"

bool BuildPrivateFolderDescriptor(OwnedLocal<PSECURITY_DESCRIPTOR>& descriptor) {
  OwnedHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Put())) return false;
  union {
    TOKEN_USER user;
    BYTE bytes[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
  } tokenUser;
  DWORD size = 0;
  if (!GetTokenInformation(token.Get(), TokenUser, &tokenUser, sizeof tokenUser, &size)) return false;
  OwnedLocal<wchar_t*> user;
  if (!ConvertSidToStringSidW(tokenUser.user.User.Sid, user.Put())) return false;
  // P: protected from the parent's entries; OICI: files and folders made inside inherit each entry.
  const wchar_t kEntries[] = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;";
  wchar_t text[sizeof kEntries / sizeof kEntries[0] + 192];
  const size_t fixed = wcslen(kEntries), userLength = wcslen(user.Get());
  if (fixed + userLength + 2 > sizeof text / sizeof text[0]) return false;
  wmemcpy(text, kEntries, fixed);
  wmemcpy(text + fixed, user.Get(), userLength);
  text[fixed + userLength] = L')';
  text[fixed + userLength + 1] = 0;
  return ConvertStringSecurityDescriptorToSecurityDescriptorW(text, SDDL_REVISION_1, descriptor.Put(), nullptr) !=
         FALSE;
}

bool CreatePrivateFolder(const wchar_t* path) {
  bool made = false;
  DWORD error = ERROR_ACCESS_DENIED;
  {
    OwnedLocal<PSECURITY_DESCRIPTOR> descriptor;
    if (BuildPrivateFolderDescriptor(descriptor)) {
      SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor.Get(), FALSE};
      made = CreateDirectoryW(path, &attributes) != FALSE;
      error = GetLastError();
    }
  }
  // The caller tells an existing folder from other failures; freeing the descriptor must not hide which.
  if (!made) SetLastError(error);
  return made;
}

bool FolderHoldsOnly(const wchar_t* folder, const wchar_t* name) {
  wchar_t pattern[kWidePathSize];
  const size_t length = wcslen(folder);
  if (length + 3 > kWidePathSize) return false;
  wmemcpy(pattern, folder, length);
  wmemcpy(pattern + length, L"\\*", 3);
  WIN32_FIND_DATAW found;
  OwnedFind search(FindFirstFileW(pattern, &found));
  if (!search) return false;
  bool holdsName = false;
  do {
    const wchar_t* entry = found.cFileName;
    if (entry[0] == L'.' && (entry[1] == 0 || (entry[1] == L'.' && entry[2] == 0))) continue;
    // The file system compares names without regard to case, so the copy is found that way too.
    if (holdsName || (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
        CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, entry, -1, name, -1) != CSTR_EQUAL)
      return false;
    holdsName = true;
  } while (FindNextFileW(search.Get(), &found));
  // A listing cut short by an error proves nothing.
  return holdsName && GetLastError() == ERROR_NO_MORE_FILES;
}
