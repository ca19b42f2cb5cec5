// The installation's registry records: the uninstall entry and the recorded folder under
// HKEY_LOCAL_MACHINE, the time of the last installation under both roots. Failures show no message:
// without the right to write HKEY_LOCAL_MACHINE an installation with windows simply ends without its
// records. They are said in the log, and an unattended run fails for them: an installation without its
// records is one that nothing can repair or uninstall.
#include "engine/registry_records.h"

#include <windows.h>
#include <shlwapi.h>

#include "archive/package_shape.h"
#include "base/ids.h"
#include "base/setup_kind.h"
#include "engine/install_state.h"
#include "engine/uninstall_run.h"
#include "platform/held_folder.h"
#include "platform/owned.h"
#include "platform/resources.h"
#include "platform/run_log.h"
#include "platform/service_account.h"
#include "platform/text.h"

namespace {
const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zarlo";
const char kMakerKey[] = "Software\\Vantrel\\Zarlo";
const char kProductName[] = "Zarlo";

HKEY CreateKey(HKEY root, const char* path) {
  HKEY key = nullptr;
  char emptyClass[] = "";
  if (RegCreateKeyExA(root, path, 0, emptyClass, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return nullptr;
  return key;
}

bool WriteText(HKEY key, const char* name, const char* text) {
  return key && RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), DWORD(TextLength(text) + 1)) ==
                    ERROR_SUCCESS;
}

bool WriteStamp(HKEY root, const FILETIME& stamp) {
  OwnedKey key(CreateKey(root, kMakerKey));
  // FILETIME is the low half then the high half, each little-endian: the 8 bytes of the record.
  return key && RegSetValueExA(key.Get(), "Last Installed", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&stamp),
                               sizeof stamp) == ERROR_SUCCESS;
}

// Characters of the longest name this program puts or reaches below the installation folder.
size_t LongestInstalledName() {
  // The uninstaller carries no package: what it must reach below the folder is the install manifest.
  if (kSetupKind == Uninstaller) return TextLength(kManifestName + 1);
  uint32_t size = 0;
  const void* package = FindBinaryResource(IDR_PACKAGE, &size);
  // A package that cannot be walked is refused by the copy itself, with its message.
  PackageShape shape;
  return CheckPackageShape(package, size, &shape) ? shape.longestName : 0;
}
}  // namespace

bool ReadInstallLocation() {
  gInstallFolder[0] = 0;
  // Read into a buffer of its own, so a value that is too long never reaches the installation folder.
  char value[kPathSize];
  DWORD size = sizeof value;
  OwnedKey key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kMakerKey, 0, KEY_READ, key.Put()) != ERROR_SUCCESS) return false;
  LONG read = RegQueryValueExA(key.Get(), "Location", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
  if (read != ERROR_SUCCESS || size > sizeof value) return false;
  // A value of any type is accepted; one that fills the whole buffer without a NUL is too long.
  if (size < sizeof value) value[size] = 0;
  else if (value[sizeof value - 1] != 0) return false;
  if (value[0] == 0) return true;  // recorded, but without a folder: the callers decide
  DropFinalBackslash(value);       // held without its backslash, but tolerated
  // A folder that is not absolute, or leaves no room for the game's names, counts as no installation;
  // so does one of the system's or the users' own folders (the Windows folder, Program Files, a profile
  // or its Documents, a drive's root...): the game never goes there, and nothing of it may be removed.
  if (!CopyText(gInstallFolder, sizeof gInstallFolder, value) ||
      !AppendText(gInstallFolder, sizeof gInstallFolder, "\\") || InstallFolderRule(gInstallFolder) != FolderRule::Kept) {
    gInstallFolder[0] = 0;
    return false;
  }
  return true;
}

FolderRule InstallFolderRule(const char* folder) {
  const FolderRule rule = FolderPathRule(folder, LongestInstalledName());
  if (rule != FolderRule::Kept) return rule;
  return IsReservedFolderPath(folder) ? FolderRule::Reserved : FolderRule::Kept;
}

bool WriteInstallRecords() {
  if (kSetupKind == Uninstaller) return true;
  bool written = true;
  if (kSetupKind == FullSetup) {
    OwnedKey key(CreateKey(HKEY_LOCAL_MACHINE, kUninstallKey));
    written = WriteText(key.Get(), "DisplayName", kProductName);
    // Quoted, so that a folder with blanks is one command.
    char command[kPathSize + 32];  // the longest folder, the program name and two quotes
    FormatText(command, sizeof command, "\"%sUninstall\\Uninstall.exe\"", gInstallFolder);
    written = WriteText(key.Get(), "UninstallString", command) && written;
    char location[kPathSize];
    CopyText(location, sizeof location, gInstallFolder);
    DropFinalBackslash(location);  // the registry holds the folder without its backslash
    key.Reset(CreateKey(HKEY_LOCAL_MACHINE, kMakerKey));
    written = WriteText(key.Get(), "Location", location) && written;
  }
  SYSTEMTIME now;
  GetSystemTime(&now);
  FILETIME stamp;
  SystemTimeToFileTime(&now, &stamp);
  written = WriteStamp(HKEY_LOCAL_MACHINE, stamp) && written;
  // A service account's own registry is nobody's to look at (platform/service_account.h).
  if (RunsAsServiceAccount()) LogText("Run as a service account: no stamp for the current user");
  else written = WriteStamp(HKEY_CURRENT_USER, stamp) && written;
  LogText(written ? "Wrote the installation's records" : "The installation's records could not all be written");
  return written;
}

void DeleteInstallRecords() {
  SHDeleteKeyA(HKEY_LOCAL_MACHINE, kUninstallKey);
  SHDeleteKeyA(HKEY_LOCAL_MACHINE, kMakerKey);
  SHDeleteKeyA(HKEY_CURRENT_USER, kMakerKey);
}
