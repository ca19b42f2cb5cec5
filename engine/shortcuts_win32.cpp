// The game's shell links: created through the shell's link object in the Start menu and on the desktop,
// deleted from every place an earlier installation may have used.
#include "engine/shortcuts.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include "archive/extract.h"
#include "base/ui_text.h"
#include "engine/install_state.h"
#include "engine/uninstall_run.h"
#include "platform/file_access.h"
#include "platform/link_guard.h"
#include "platform/owned.h"
#include "platform/system_library.h"
#include "platform/text.h"

namespace {
// The three interface ids, written out here: taking them from the system's uuid library brings along
// its table of every id it knows (some 40 KB).
constexpr CLSID kShellLinkClass = {0x00021401, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID kShellLinkInterface = {0x000214EE, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID kPersistFileInterface = {0x0000010B, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

const char kProductGroupFolder[] = "Zarlo";  // the text after the first backslash of the maker group

const char kWebSite[] = "http://www.vantrel.com";
const char kHelpPage[] = "http://www.vantrel.com/help.html";
const char kNewsPage[] = "http://www.vantrel.com/news.html";

struct Shortcut {
  const char* linkName;
  UiText description;
  const char* target;  // a web address, or a name below the installation folder when relative
  bool relative;
  bool desktop;
  bool currentUser;
};

const Shortcut kShortcuts[] = {
    {"Play Zarlo.lnk", PlayShortcut, "Zarlo.exe", true, true, false},
    {"Zarlo Web Site.lnk", WebSiteShortcut, kWebSite, false, false, false},
    {"Zarlo Help & Support.lnk", HelpShortcut, kHelpPage, false, false, false},
    {"Zarlo Latest Information.lnk", LatestInfoShortcut, kNewsPage, false, false, false},
    {"Uninstall Zarlo.lnk", UninstallShortcut, "Uninstall\\Uninstall.exe", true, false, true},
};

// The shell's folders that links go into, looked up once for a whole pass over the table; an empty
// name is a folder the shell cannot name (its links would be looked for at the drive's root).
struct ShellFolders {
  char programs[2][kPathSize];  // the current user's, then all users'
  char desktop[2][kPathSize];
};

ShellFolders LookUpShellFolders() {
  ShellFolders folders;
  GetSpecialFolderPath(CSIDL_PROGRAMS, folders.programs[0]);
  GetSpecialFolderPath(CSIDL_COMMON_PROGRAMS, folders.programs[1]);
  GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY, folders.desktop[0]);
  GetSpecialFolderPath(CSIDL_COMMON_DESKTOPDIRECTORY, folders.desktop[1]);
  return folders;
}

// Joins folder, a backslash and name; false when it does not fit.
bool JoinPath(char* path, const char* folder, const char* name) {
  return CopyText(path, kPathSize, folder) && AppendText(path, kPathSize, "\\") && AppendText(path, kPathSize, name);
}

void DeleteJoined(const char* folder, const char* name) {
  char path[kPathSize];
  if (JoinPath(path, folder, name)) DeleteFileA(path);
}

// Writes one link into folder; true when it was saved.
bool SaveLink(const char* folder, const char* target, const char* linkName, const char* description,
              bool* lastCallWorked) {
  OwnedCom<IShellLinkA> link;
  HRESULT result = CoCreateInstance(kShellLinkClass, nullptr, CLSCTX_INPROC_SERVER, kShellLinkInterface,
                                    reinterpret_cast<void**>(link.Put()));
  *lastCallWorked = SUCCEEDED(result);
  if (FAILED(result)) return false;
  link->SetPath(target);
  // The working directory is the target's folder; a web address has no backslash and is passed whole.
  char directory[kPathSize];
  CopyText(directory, sizeof directory, target);
  for (size_t i = TextLength(directory); i-- > 0;) {
    if (directory[i] == '\\') {
      directory[i] = 0;
      break;
    }
  }
  link->SetWorkingDirectory(directory);
  link->SetDescription(description);
  OwnedCom<IPersistFile> file;
  result = link->QueryInterface(kPersistFileInterface, reinterpret_cast<void**>(file.Put()));
  *lastCallWorked = SUCCEEDED(result);
  if (SUCCEEDED(result)) {
    char path[kPathSize];
    WCHAR widePath[kPathSize];
    if (JoinPath(path, folder, linkName) &&
        MultiByteToWideChar(CP_ACP, 0, path, -1, widePath, int(kPathSize)) > 0) {
      *lastCallWorked = SUCCEEDED(file->Save(widePath, TRUE));
    } else {
      *lastCallWorked = false;  // a link whose path does not fit is not written
    }
  }
  return *lastCallWorked;
}

// Removes one empty folder of a chain; a folder that is a link stays (removing it under Wine would
// remove the folder it points to).
void RemoveOneFolder(const char* folder, void*) {
  wchar_t path[kWidePathSize];
  if (!WidenPath(folder, path)) return;
  size_t parent = wcslen(path);
  while (parent && path[parent - 1] != L'\\') --parent;
  if (parent) DeleteReachedItem(path, parent);
}

bool CreateShortcutIn(const ShellFolders& folders, const char* target, const char* linkName, const char* description,
                      bool desktop, bool currentUser) {
  const int scope = !currentUser && folders.programs[1][0] ? 1 : 0;
  char folder[kPathSize];
  if (!CopyText(folder, sizeof folder, folders.programs[scope]) || !folder[0]) return false;
  if (!AppendText(folder, sizeof folder, "\\") || !AppendText(folder, sizeof folder, gGroupFolder)) return false;
  if (!FolderExists(folder)) CreateFolderPath(folder, FolderMode::Folder);

  bool lastCallWorked = false;
  SaveLink(folder, target, linkName, description, &lastCallWorked);
  // The desktop of the same scope, which is never created.
  if (desktop && folders.desktop[scope][0])
    SaveLink(folders.desktop[scope], target, linkName, description, &lastCallWorked);
  return lastCallWorked;
}

void DeleteShortcutIn(const ShellFolders& folders, const char* linkName, bool desktop) {
  for (int scope = 0; scope < 2; ++scope) {
    if (folders.programs[scope][0]) {
      const char* const groups[] = {kMakerGroupFolder, kProductGroupFolder};
      for (const char* group : groups) {
        char groupFolder[kPathSize];
        if (JoinPath(groupFolder, folders.programs[scope], group)) DeleteJoined(groupFolder, linkName);
      }
    }
    if (desktop && folders.desktop[scope][0]) DeleteJoined(folders.desktop[scope], linkName);
  }
}
}  // namespace

bool CreateShortcut(const char* target, const char* linkName, const char* description, bool desktop,
                    bool currentUser) {
  return CreateShortcutIn(LookUpShellFolders(), target, linkName, description, desktop, currentUser);
}

void CreateAllShortcuts() {
  const ShellFolders folders = LookUpShellFolders();
  for (const Shortcut& s : kShortcuts) {
    char target[kPathSize];
    if (s.relative) {
      // A target that does not fit the path buffer would name another file: such a link is not made.
      if (!CopyText(target, sizeof target, gInstallFolder) || !AppendText(target, sizeof target, s.target)) continue;
    } else {
      CopyText(target, sizeof target, s.target);
    }
    CreateShortcutIn(folders, target, s.linkName, Text(s.description), s.desktop && gDesktopIcons == 1,
                     s.currentUser);
  }
}

void DeleteAllShortcuts() {
  const ShellFolders folders = LookUpShellFolders();
  for (const Shortcut& s : kShortcuts) DeleteShortcutIn(folders, s.linkName, s.desktop);
  for (const char* programs : folders.programs) {
    if (!programs[0]) continue;
    RemoveFolderChain(programs, kMakerGroupFolder);
    RemoveFolderChain(programs, kProductGroupFolder);
  }
}

void RemoveFolderChain(const char* base, const char* sub) { WalkFolderChain(base, sub, RemoveOneFolder, nullptr); }
