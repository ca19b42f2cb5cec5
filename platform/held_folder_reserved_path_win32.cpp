// IsReservedFolderPath by a folder handle of its own, until the held folders' HoldFolder is here to open
// the path.
#include <windows.h>

#include "platform/held_folder.h"
#include "platform/link_guard.h"
#include "platform/owned.h"

bool IsReservedFolderPath(const char* path) {
  wchar_t wide[kWidePathSize];
  if (!path || !path[0] || !WidenPath(path, wide)) return false;
  // Opened as HoldFolder opens a folder: links on the way followed, every sharing allowed.
  OwnedHandle folder(CreateFileW(wide, FILE_READ_ATTRIBUTES | FILE_LIST_DIRECTORY | FILE_TRAVERSE | SYNCHRONIZE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!folder) return false;
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(folder.Get(), &information) ||
      !(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return false;
  return IsReservedFolder(folder.Get());
}
