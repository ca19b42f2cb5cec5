// The uninstall run: every file of the install manifest goes, then the folders it leaves empty, then (on
// request) what the user added, then the game's per-user application data.
#include "engine/uninstall_run.h"

#include <windows.h>
#include <shlobj.h>

#include "engine/install_state.h"
#include "engine/shortcuts.h"
#include "platform/file_access.h"
#include "platform/general.h"
#include "platform/system_library.h"
#include "platform/text.h"
#include "wizard/pages.h"

namespace {
const char kManifestName[] = "\\uninstall\\manifest.txt";

// Deletes one installed file, then tries each folder above it inside the installation folder, deepest
// first, so a folder goes as soon as its last file is gone.
void RemoveInstalledFile(const char* name, void*) {
  char path[kPathSize];
  if (!CopyText(path, sizeof path, gInstallFolder) || !AppendText(path, sizeof path, name)) return;
  DeleteFileA(path);
  size_t folderLength = TextLength(gInstallFolder);
  // The name's first character is never looked at, so the installation folder itself is not tried here.
  for (size_t i = TextLength(path); i-- > folderLength + 1;) {
    if (path[i] != '\\') continue;
    path[i] = 0;
    RemoveDirectoryA(path);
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

// An installation folder names an absolute folder: a drive path or a network path.
bool IsAbsoluteFolder(const char* folder) {
  bool drive = ((folder[0] >= 'A' && folder[0] <= 'Z') || (folder[0] >= 'a' && folder[0] <= 'z')) &&
               folder[1] == ':' && folder[2] == '\\';
  bool network = folder[0] == '\\' && folder[1] == '\\' && folder[2];
  return drive || network;
}

void OfferOrphanedFiles() {
  char folder[kPathSize];
  CopyText(folder, sizeof folder, gInstallFolder);
  size_t length = TextLength(folder);
  if (length) folder[length - 1] = 0;
  if (!FolderExists(folder)) return;
  SetPageDescription(false, true, false, BackLabel, NextLabel, CancelLabel, OrphanedTitle, OrphanedBody, kPageNext,
                     117);
  ShowOrphanedPage();
}

void RemoveApplicationData() {
  char appData[kPathSize];
  // Without the shell's folder the bare "\Vantrel\Zarlo" would name a folder at the drive's root.
  if (!GetSpecialFolderPath(CSIDL_APPDATA, appData)) return;
  char maker[kPathSize];
  char game[kPathSize];
  if (!CopyText(maker, sizeof maker, appData) || !AppendText(maker, sizeof maker, "\\Vantrel")) return;
  if (!CopyText(game, sizeof game, maker) || !AppendText(game, sizeof game, "\\Zarlo")) return;
  RemoveFolderTree(game);
  RemoveDirectoryA(maker);
}

// Removes the contents of folder (a path without a final backslash) and then the folder itself.
void RemoveTree(char* folder) {
  size_t length = TextLength(folder);
  char pattern[kPathSize];
  if (!FormatText(pattern, sizeof pattern, "%s\\*.*", folder)) return;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern, &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      // The buffer is shared by the whole descent: each entry is appended and cut off again.
      if (!AppendText(folder, kPathSize, "\\") || !AppendText(folder, kPathSize, found.cFileName)) {
        folder[length] = 0;
        continue;  // a path that does not fit would name another file
      }
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA(folder);
      else if (found.cFileName[0] != '.') RemoveTree(folder);
      folder[length] = 0;
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  RemoveDirectoryA(folder);
}
}  // namespace

void RemoveFolderTree(const char* path) {
  char folder[kPathSize];
  if (!CopyText(folder, sizeof folder, path)) return;
  size_t length = TextLength(folder);
  if (length && folder[length - 1] == '\\') folder[--length] = 0;
  // Never a whole drive ("D:", or "" and "\" for the current one).
  if (length == 0 || (length == 2 && folder[1] == ':')) return;
  if (!FolderExists(folder)) return;
  RemoveTree(folder);
}

bool RunUninstall() {
  // An installation folder that is empty or relative would make every name of the manifest relative to
  // the current folder or the current drive: there is nothing of the game to remove then.
  if (!IsAbsoluteFolder(gInstallFolder)) return false;
  bool processed = RemoveManifestFiles();
  RemoveFolderChain(gInstallFolder, "");
  OfferOrphanedFiles();
  RemoveApplicationData();
  return processed;
}
