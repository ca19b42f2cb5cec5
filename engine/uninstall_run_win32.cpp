// The uninstall run: every file of the install manifest goes, then the folders it leaves empty, then (on
// request) what the user added, then the game's per-user application data.
#include "engine/uninstall_run.h"

#include <windows.h>
#include <shlobj.h>

#include "engine/install_state.h"
#include "engine/shortcuts.h"
#include "platform/file_access.h"
#include "platform/link_guard.h"
#include "platform/memory_blocks.h"
#include "platform/owned.h"
#include "platform/system_library.h"
#include "platform/text.h"

namespace {
// Deletes one installed file, then tries each folder above it inside the installation folder, deepest
// first, so a folder goes as soon as its last file is gone. Nothing is deleted through a link.
void RemoveInstalledFile(const char* name, void*) {
  char joined[kPathSize];
  wchar_t path[kWidePathSize];
  if (!CopyText(joined, sizeof joined, gInstallFolder) || !AppendText(joined, sizeof joined, name) ||
      !WidenPath(joined, path))
    return;
  const size_t trusted = WideLength(gInstallFolder, TextLength(gInstallFolder));
  DeleteReachedItem(path, trusted);
  // The name's first character is never looked at, so the installation folder itself is not tried here.
  for (size_t i = wcslen(path); i-- > trusted + 1;) {
    if (!IsPathSeparator(path[i])) continue;
    path[i] = 0;
    DeleteReachedItem(path, trusted);
  }
}

bool RemoveManifestFiles() {
  char manifest[kPathSize];
  if (!CopyText(manifest, sizeof manifest, gInstallFolder) || !AppendText(manifest, sizeof manifest, kManifestName))
    return false;
  FileHandle file = OpenFileForRead(manifest);
  if (!file) return false;
  uint32_t size = GetFileLength(file);
  char* data = size ? static_cast<char*>(AllocateBlock(int32_t(size), false)) : nullptr;
  if (!data) {
    CloseFile(file);
    return false;
  }
  // A short read has shown its message; the block is zero-filled, so the walk sees line ends after it.
  ReadFromFile(file, data, size);
  CloseFile(file);
  WalkManifest(data, size, RemoveInstalledFile, nullptr);
  FreeBlock(data);
  return true;
}

// Makes the offer when the installation folder is still there.
void OfferIfFolderLeft(OrphanedFilesOffer offer) {
  char folder[kPathSize];
  CopyText(folder, sizeof folder, gInstallFolder);
  DropFinalBackslash(folder);
  if (offer && FolderExists(folder)) offer();
}

// Removes what folder (a path without a final backslash, reached directly from its first `trusted`
// characters) holds, and then the folder. Links are deleted as links or left; they are never entered,
// so a link loop ends at once and nothing outside the tree is reached.
void RemoveTree(wchar_t* folder, size_t trusted) {
  const size_t length = wcslen(folder);
  if (length + 3 > kWidePathSize) return;
  folder[length] = L'\\';
  folder[length + 1] = L'*';
  folder[length + 2] = 0;
  WIN32_FIND_DATAW found;
  OwnedFind search(FindFirstFileW(folder, &found));
  folder[length] = 0;
  if (search) {
    do {
      const wchar_t* name = found.cFileName;
      const size_t nameLength = wcslen(name);
      // The buffer is shared by the whole descent: each entry is appended and cut off again. A path that
      // does not fit would name another file.
      if (length + 1 + nameLength >= kWidePathSize) continue;
      folder[length] = L'\\';
      for (size_t i = 0; i <= nameLength; ++i) folder[length + 1 + i] = name[i];
      const bool isFolder = found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
      const bool isLink = found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
      // Folders whose names begin with a dot (".", ".." and any other) are left alone.
      if (!isFolder) DeleteReachedItem(folder, trusted);
      else if (name[0] == L'.') {
      } else if (isLink) DeleteReachedItem(folder, trusted);
      else if (IsReachedDirectly(folder, trusted)) RemoveTree(folder, trusted);
      folder[length] = 0;
    } while (FindNextFileW(search.Get(), &found));
  }
  DeleteReachedItem(folder, trusted);
}

// The tree at folder, when folder is a real folder reached directly from its first `trusted` characters.
void RemoveTreeBelow(wchar_t* folder, size_t trusted) {
  DWORD attributes = GetFileAttributesW(folder);
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) || !IsReachedDirectly(folder, trusted))
    return;
  RemoveTree(folder, trusted);
}

void RemoveApplicationData() {
  wchar_t folder[kWidePathSize];
  // Without the shell's folder the bare "\Vantrel\Zarlo" would name a folder at the drive's root.
  if (!GetSpecialFolderPathW(CSIDL_APPDATA, folder)) return;
  const size_t trusted = wcslen(folder);
  const wchar_t kMaker[] = L"\\Vantrel";
  const wchar_t kGame[] = L"\\Zarlo";
  const size_t makerLength = trusted + wcslen(kMaker);
  if (makerLength + wcslen(kGame) >= kWidePathSize) return;
  wcscpy(folder + trusted, kMaker);
  wcscpy(folder + makerLength, kGame);
  // Neither the maker's folder nor the game's may be a link: both lie below the user's own folder.
  RemoveTreeBelow(folder, trusted);
  folder[makerLength] = 0;
  DeleteReachedItem(folder, trusted);
}
}  // namespace

void RemoveFolderTree(const char* path) {
  wchar_t folder[kWidePathSize];
  if (!WidenPath(path, folder)) return;
  const size_t length = DropFinalBackslash(folder);
  // Never a whole drive ("D:", or "" and "\" for the current one), never a relative name.
  if (length == 0 || (length == 2 && folder[1] == L':')) return;
  // The folder itself must not be a link, so its parent is what is trusted.
  size_t parent = length;
  while (parent && !IsPathSeparator(folder[parent - 1])) --parent;
  if (parent == 0) return;
  RemoveTreeBelow(folder, parent);
}

bool RunUninstall(OrphanedFilesOffer offerOrphanedFiles) {
  // An installation folder that is empty or relative would make every name of the manifest relative to
  // the current folder or the current drive: there is nothing of the game to remove then.
  if (!IsUsableInstallFolder(gInstallFolder, TextLength(kManifestName + 1))) return false;
  bool processed = RemoveManifestFiles();
  // Only the game's own records show the folder is the game's: without a manifest nothing in or above
  // it is touched, and no forced removal is offered.
  if (processed) {
    RemoveFolderChain(gInstallFolder, "");
    OfferIfFolderLeft(offerOrphanedFiles);
  }
  RemoveApplicationData();
  return processed;
}
