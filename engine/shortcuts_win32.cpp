// The game's shell links: created through the shell's link object in the Start menu and on the desktop,
// deleted from every place an earlier installation may have used.
#include "engine/shortcuts.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include "base/ui_text.h"
#include "engine/install_state.h"
#include "engine/uninstall_run.h"
#include "platform/file_access.h"
#include "platform/held_folder.h"
#include "platform/owned.h"
#include "platform/run_log.h"
#include "platform/service_account.h"
#include "platform/system_library.h"
#include "platform/text.h"

namespace {
// The three interface ids, written out here: taking them from the system's uuid library brings along
// its table of every id it knows (some 40 KB).
constexpr CLSID kShellLinkClass = {0x00021401, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID kShellLinkInterface = {0x000214EE, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID kPersistStreamInterface = {0x00000109, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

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

// The group's folder below a programs folder, held as itself (made where missing when create is set);
// false when a part of it is a link or cannot be had.
bool HoldGroup(HeldPath& held, const char* programs, const char* group, bool create) {
  char name[kPathSize];
  PartKind met = PartKind::Other;
  return CopyText(name, sizeof name, group) && AppendText(name, sizeof name, "\\") &&
         WalkToFolderOf(held, programs, name, create, &met);
}

// Writes one link as linkName into folder (held); true when it was saved. The link object writes itself
// into memory, and its bytes go into a file made new through the held folder, so that no name above it
// is looked up again between the folder's check and the write.
bool SaveLink(FolderHandle folder, const char* folderPath, const char* target, const char* linkName,
              const char* description, bool* lastCallWorked) {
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
  OwnedCom<IPersistStream> persist;
  OwnedCom<IStream> stream;
  result = link->QueryInterface(kPersistStreamInterface, reinterpret_cast<void**>(persist.Put()));
  if (SUCCEEDED(result)) result = CreateStreamOnHGlobal(nullptr, TRUE, stream.Put());
  if (SUCCEEDED(result)) result = persist->Save(stream.Get(), TRUE);
  HGLOBAL memory = nullptr;
  if (SUCCEEDED(result)) result = GetHGlobalFromStream(stream.Get(), &memory);
  ULARGE_INTEGER size = {};
  const LARGE_INTEGER here = {};
  if (SUCCEEDED(result)) result = stream->Seek(here, STREAM_SEEK_CUR, &size);
  *lastCallWorked = false;
  char path[kPathSize];
  PartName name;
  if (FAILED(result) || size.HighPart || !JoinPath(path, folderPath, linkName) ||
      !MakePartName(linkName, TextLength(linkName), &name))
    return false;
  FileHandle file = CreateFileIn(folder, name, nullptr);  // a link that cannot be made is simply missing
  if (!file) return false;
  const void* bytes = GlobalLock(memory);
  *lastCallWorked = bytes && WriteToFile(file, bytes, size.LowPart);
  if (bytes) GlobalUnlock(memory);
  CloseFile(file);
  if (!*lastCallWorked) {
    DeletePart(folder, name);
    return false;
  }
  // What saving to a file name does besides: the shell is told, so the Start menu shows the link at once.
  SHChangeNotify(SHCNE_CREATE, SHCNF_PATHA, path, nullptr);
  return true;
}

bool CreateShortcutIn(const ShellFolders& folders, const char* target, const char* linkName, const char* description,
                      bool desktop, bool currentUser) {
  const int scope = !currentUser && folders.programs[1][0] ? 1 : 0;
  if (!folders.programs[scope][0]) return false;
  bool lastCallWorked = false;
  HeldPath group = {};
  char groupPath[kPathSize];
  if (HoldGroup(group, folders.programs[scope], gGroupFolder, true) &&
      JoinPath(groupPath, folders.programs[scope], gGroupFolder))
    SaveLink(HeldFolderOf(group), groupPath, target, linkName, description, &lastCallWorked);
  ResetHeldPath(group);
  // The desktop of the same scope, which is never created.
  if (desktop && folders.desktop[scope][0]) {
    if (FolderHandle folder = HoldFolder(folders.desktop[scope])) {
      SaveLink(folder, folders.desktop[scope], target, linkName, description, &lastCallWorked);
      ReleaseFolder(folder);
    } else {
      lastCallWorked = false;
    }
  }
  return lastCallWorked;
}

void DeleteLink(FolderHandle folder, const char* linkName) {
  PartName name;
  if (folder && MakePartName(linkName, TextLength(linkName), &name)) DeletePart(folder, name);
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
    // A service account's Start menu is nobody's to look at (platform/service_account.h).
    if (s.currentUser && RunsAsServiceAccount()) {
      LogFormat("Run as a service account: no %s for the current user", s.linkName);
      continue;
    }
    CreateShortcutIn(folders, target, s.linkName, Text(s.description), s.desktop && gDesktopIcons == 1,
                     s.currentUser);
  }
  LogFormat("Created the shortcuts in the group %s%s", gGroupFolder, gDesktopIcons == 1 ? " and on the desktop" : "");
}

void DeleteAllShortcuts() {
  const ShellFolders folders = LookUpShellFolders();
  const char* const groups[] = {kMakerGroupFolder, kProductGroupFolder};
  for (int scope = 0; scope < 2; ++scope) {
    // Both groups are looked in whatever the user chose; a group that is (or lies behind) a link is left.
    if (folders.programs[scope][0]) {
      for (const char* group : groups) {
        HeldPath held = {};
        if (HoldGroup(held, folders.programs[scope], group, false))
          for (const Shortcut& s : kShortcuts) DeleteLink(HeldFolderOf(held), s.linkName);
        ResetHeldPath(held);
      }
    }
    if (folders.desktop[scope][0]) {
      FolderHandle desktop = HoldFolder(folders.desktop[scope]);
      for (const Shortcut& s : kShortcuts)
        if (s.desktop) DeleteLink(desktop, s.linkName);
      ReleaseFolder(desktop);
    }
  }
  for (const char* programs : folders.programs) {
    if (!programs[0]) continue;
    for (const char* group : groups) RemoveFolderChain(programs, group);
  }
}
