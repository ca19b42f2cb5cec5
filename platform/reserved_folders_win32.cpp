// Reserved folders: the folders that belong to the system and to its users, never to a game. None ever
// holds the game and none is ever removed, whatever a record, a link or a typed path names.
//
// They are asked from the system (the shell, the profile list, the 64-bit view of the registry), never
// spelled out, and a folder is compared with them by the system's own final names: each is opened, links
// followed, and named from its handle. So a short name, another letter case, or a link (a junction such
// as "Documents and Settings", a Documents redirected elsewhere) cannot pass one folder off as another.
// Asking costs some forty shell calls and opens (about a millisecond each under Wine), so the names are
// gathered once, at the first question, and kept for the life of the process.
#include "platform/held_folder.h"

#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <cwchar>

#include "platform/owned.h"
#include "platform/system_library.h"
#include "platform/text.h"

namespace {
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The longest final name kept for a reserved folder, its NUL included. The shell names none longer than
// MAX_PATH; a link can lead further, and this leaves it room.
constexpr size_t kEntryUnits = 1024;
// Every kept name, one after the other: some forty names of a few dozen characters each.
constexpr size_t kListUnits = 16384;
// A folder with a longer final name is none of the reserved folders, holds none and is no folder of
// another user's profile: the longest of those is a profiles folder, a profile's name and a known
// folder's place in a profile.
constexpr size_t kNameUnits = 2 * kEntryUnits + kPartUnits;

// What a kept name stands for. The list holds each as its kind, its name and a NUL.
enum Kind : wchar_t {
  kFolder = L'F',     // a reserved folder; any folder that holds it is reserved too
  kProfiles = L'P',   // a folder of profiles: reserved, and so is every folder directly in it
  kInProfile = L'K',  // where a known folder lies in a profile ("DOCUMENTS", "APPDATA\ROAMING")
};

// The calls that not every system has (Vista's, the shell's known folders, the profile list), and the
// native calls that name an open folder, all looked up at run time so the programs start everywhere.
constexpr DWORD kVolumeNameDos = 0;  // VOLUME_NAME_DOS: "\\?\C:\Windows"
constexpr DWORD kVolumeNameNt = 2;   // VOLUME_NAME_NT: "\Device\HarddiskVolume2\Windows"
constexpr ULONG kObjectNameInformation = 1;
constexpr ULONG kFileNameInformation = 9;
constexpr ULONG kFileFsDeviceInformation = 4;
constexpr ULONG kRemoteDevice = 0x10;  // FILE_REMOTE_DEVICE

struct IoStatus {
  union {
    LONG status;
    void* pointer;
  };
  ULONG_PTR information;
};
struct CountedText {  // UNICODE_STRING
  USHORT length;      // in bytes
  USHORT maximumLength;
  wchar_t* buffer;
};

using FinalPathCall = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD, DWORD);
using QueryObjectCall = LONG(WINAPI*)(HANDLE, ULONG, void*, ULONG, ULONG*);
using QueryFileCall = LONG(WINAPI*)(HANDLE, IoStatus*, void*, ULONG, ULONG);
using KnownFolderCall = HRESULT(WINAPI*)(const GUID&, DWORD, HANDLE, wchar_t**);
using ProfileFolderCall = BOOL(WINAPI*)(wchar_t*, DWORD*);

struct SystemCalls {
  FinalPathCall finalPath;      // kernel32, Vista
  QueryObjectCall queryObject;  // ntdll: names an open folder where kernel32 cannot
  QueryFileCall queryFile;      // ntdll: the folder's name on its volume
  QueryFileCall queryVolume;    // ntdll: whether the volume is a network one
  KnownFolderCall knownFolder;  // shell32, Vista
  ProfileFolderCall profilesFolder;   // userenv
  ProfileFolderCall allUsersFolder;   // userenv
};

// The known folders that have no CSIDL (Vista's), by their fixed identifiers.
constexpr GUID kDownloads = {0x374de290, 0x123f, 0x4565, {0x91, 0x64, 0x39, 0xc4, 0x92, 0x5e, 0x46, 0x7b}};
constexpr GUID kSavedGames = {0x4c5c32ff, 0xbb9d, 0x43b0, {0xb5, 0xb4, 0x2d, 0x72, 0xe5, 0x4e, 0xaa, 0xa4}};
constexpr GUID kLocalAppDataLow = {0xa520a1a4, 0x1780, 0x4ff6, {0xbd, 0x18, 0x16, 0x73, 0x43, 0xc5, 0xaf, 0x16}};
constexpr GUID kPublic = {0xdfdf76a2, 0xc82a, 0x4d63, {0x90, 0x6a, 0x56, 0x44, 0xac, 0x45, 0x73, 0x85}};
constexpr GUID kPublicDownloads = {0x3d644c9b, 0x1fb8, 0x4f30, {0x9b, 0x45, 0xf6, 0x70, 0x23, 0x5f, 0x79, 0xc0}};
constexpr GUID kUserProfiles = {0x0762d272, 0xc50a, 0x4bb0, {0xa3, 0x82, 0x69, 0x7d, 0xcd, 0x72, 0x9b, 0x80}};

// The user's own folders: reserved where they are, and their places in the profile reserved in every
// other profile too.
const int kUserFolders[] = {CSIDL_DESKTOPDIRECTORY, CSIDL_PERSONAL, CSIDL_MYPICTURES, CSIDL_MYMUSIC, CSIDL_MYVIDEO,
                            CSIDL_APPDATA,          CSIDL_LOCAL_APPDATA, CSIDL_STARTMENU, CSIDL_PROGRAMS};
const GUID* const kUserKnownFolders[] = {&kDownloads, &kSavedGames, &kLocalAppDataLow};
// The machine's folders and the public profile's.
const int kMachineFolders[] = {CSIDL_WINDOWS,
                               CSIDL_SYSTEM,
                               CSIDL_SYSTEMX86,
                               CSIDL_PROGRAM_FILES,
                               CSIDL_PROGRAM_FILESX86,
                               CSIDL_PROGRAM_FILES_COMMON,
                               CSIDL_PROGRAM_FILES_COMMONX86,
                               CSIDL_COMMON_APPDATA,
                               CSIDL_COMMON_DESKTOPDIRECTORY,
                               CSIDL_COMMON_DOCUMENTS,
                               CSIDL_COMMON_PICTURES,
                               CSIDL_COMMON_MUSIC,
                               CSIDL_COMMON_VIDEO,
                               CSIDL_COMMON_STARTMENU,
                               CSIDL_COMMON_PROGRAMS};
const GUID* const kMachineKnownFolders[] = {&kPublic, &kPublicDownloads};
// A 32-bit program is shown the 32-bit Program Files under both CSIDLs; the 64-bit ones are named in
// the registry's 64-bit view.
const wchar_t* const kNativeProgramFolders[] = {L"ProgramFilesDir", L"CommonFilesDir"};

SystemCalls gCalls;
wchar_t gList[kListUnits];
size_t gListUsed;
// Set when a reserved folder's name did not fit the list: then no folder can be shown not to be one.
bool gListShort;
// 0: not gathered yet, 1: being gathered, 2: gathered.
volatile LONG gListState;

// Room for a name and for the header that NtQueryObject puts before it.
struct Name {
  alignas(8) wchar_t units[kNameUnits];
  size_t length;
};

enum class Naming { Named, TooLong, Unnamed };

void FindCalls() {
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  HMODULE native = GetModuleHandleA("ntdll.dll");
  HMODULE shell = LoadSystemLibrary("shell32.dll");
  HMODULE profiles = LoadSystemLibrary("userenv.dll");
  gCalls.finalPath = FindLibraryCall<FinalPathCall>(kernel, "GetFinalPathNameByHandleW");
  gCalls.queryObject = FindLibraryCall<QueryObjectCall>(native, "NtQueryObject");
  gCalls.queryFile = FindLibraryCall<QueryFileCall>(native, "NtQueryInformationFile");
  gCalls.queryVolume = FindLibraryCall<QueryFileCall>(native, "NtQueryVolumeInformationFile");
  gCalls.knownFolder = FindLibraryCall<KnownFolderCall>(shell, "SHGetKnownFolderPath");
  gCalls.profilesFolder = FindLibraryCall<ProfileFolderCall>(profiles, "GetProfilesDirectoryW");
  gCalls.allUsersFolder = FindLibraryCall<ProfileFolderCall>(profiles, "GetAllUsersProfileDirectoryW");
}

bool StartsWith(const wchar_t* text, const wchar_t* prefix) {
  while (*prefix)
    if (*text++ != *prefix++) return false;
  return true;
}

// One form for every name: no "\\?\" (a share keeps its "\\"), no final backslash (a drive's root is
// "C:"), upper case, so that names compare unit by unit.
void Tidy(Name& name) {
  size_t from = 0;
  if (StartsWith(name.units, L"\\\\?\\UNC\\")) {
    from = 6;
    name.units[6] = L'\\';
  } else if (StartsWith(name.units, L"\\\\?\\")) {
    from = 4;
  }
  name.length -= from;
  memmove(name.units, name.units + from, name.length * sizeof(wchar_t));
  while (name.length && name.units[name.length - 1] == L'\\') --name.length;
  name.units[name.length] = 0;
  if (name.length) CharUpperBuffW(name.units, DWORD(name.length));
}

// The system's final name of an open folder: Vista's final path with the drive letter, else with the
// volume's device name (a volume without a letter), else (before Vista) the object's name.
Naming NameOf(HANDLE folder, Name& name) {
  name.length = 0;
  name.units[0] = 0;
  if (gCalls.finalPath) {
    const DWORD forms[] = {kVolumeNameDos, kVolumeNameNt};
    for (DWORD form : forms) {
      DWORD n = gCalls.finalPath(folder, name.units, DWORD(kNameUnits), form);
      if (n >= kNameUnits) return Naming::TooLong;
      if (n == 0) continue;
      name.length = n;
      Tidy(name);
      return Naming::Named;
    }
  }
  if (gCalls.queryObject) {
    ULONG size = 0;
    LONG status = gCalls.queryObject(folder, kObjectNameInformation, name.units, sizeof name.units, &size);
    if (status == LONG(0x80000005) || status == LONG(0xC0000004) || status == LONG(0xC0000023))
      return Naming::TooLong;  // buffer overflow, length mismatch, buffer too small
    const CountedText* text = reinterpret_cast<const CountedText*>(name.units);
    if (status == 0 && text->length && text->buffer) {
      size_t length = text->length / sizeof(wchar_t);
      if (length >= kNameUnits) return Naming::TooLong;
      memmove(name.units, text->buffer, length * sizeof(wchar_t));
      name.length = length;
      name.units[length] = 0;
      Tidy(name);
      return Naming::Named;
    }
  }
  return Naming::Unnamed;
}

// Counts the parts of a name (separated by backslashes, empty ones skipped).
size_t PartCount(const wchar_t* text, size_t length) {
  size_t parts = 0;
  for (size_t i = 0; i < length; ++i)
    if (text[i] != L'\\' && (i == 0 || text[i - 1] == L'\\')) ++parts;
  return parts;
}

// A final name that is a drive's root ("C:") or a share's ("\\server\share").
bool IsRootName(const wchar_t* text, size_t length) {
  if (length == 2 && text[1] == L':') return true;
  return length >= 2 && text[0] == L'\\' && text[1] == L'\\' && PartCount(text, length) <= 2;
}

// A drive's or a share's root, whatever route reached it: a letter, a mount folder, a junction.
bool IsVolumeRoot(HANDLE folder, const Name& name) {
  const bool rootName = IsRootName(name.units, name.length);
  if (rootName && name.units[0] == L'\\') return true;  // a share's
  // The folder's name on its own volume is "\" at the root, however the volume was reached (a volume
  // mounted in a folder has no letter to show); the letter alone decides only where that cannot be
  // asked. On a network volume the name is "\server\share\..." (after a ";X:..." part of the
  // redirector's, on older systems).
  struct {
    ULONG bytes;
    wchar_t units[kPartUnits * 2];
  } own;
  IoStatus io = {};
  if (!gCalls.queryFile || gCalls.queryFile(folder, &io, &own, sizeof own, kFileNameInformation) != 0) return rootName;
  size_t length = own.bytes / sizeof(wchar_t);
  if (length > kPartUnits * 2) return rootName;
  if (PartCount(own.units, length) == 0) return true;
  struct {
    ULONG type;
    ULONG characteristics;
  } device = {};
  if (!gCalls.queryVolume || gCalls.queryVolume(folder, &io, &device, sizeof device, kFileFsDeviceInformation) != 0 ||
      !(device.characteristics & kRemoteDevice))
    return false;
  size_t from = 0;
  while (from < length && own.units[from] == L'\\') ++from;
  if (from < length && own.units[from] == L';')
    while (from < length && own.units[from] != L'\\') ++from;
  return PartCount(own.units + from, length - from) <= 2;
}

// ---- the list

bool IsKept(wchar_t kind, const wchar_t* text, size_t length) {
  for (size_t at = 0; at < gListUsed;) {
    size_t entry = wcslen(gList + at + 1);
    if (gList[at] == kind && entry == length && memcmp(gList + at + 1, text, length * sizeof(wchar_t)) == 0)
      return true;
    at += entry + 2;
  }
  return false;
}

void Keep(Kind kind, const wchar_t* text, size_t length) {
  if (length == 0 || IsKept(kind, text, length)) return;
  // Profiles kept in a drive's root would make every folder at the top of the drive a profile; the root
  // itself is reserved anyway.
  if (kind == kProfiles && IsRootName(text, length)) return;
  if (length >= kEntryUnits || gListUsed + length + 2 > kListUnits) {
    gListShort = true;
    return;
  }
  gList[gListUsed] = kind;
  memcpy(gList + gListUsed + 1, text, length * sizeof(wchar_t));
  gList[gListUsed + 1 + length] = 0;
  gListUsed += length + 2;
}

// Opens the folder at path, links followed (where it really is), and names it. False when it is not
// there or cannot be named: such a folder is skipped.
bool NameFolderAt(const wchar_t* path, Name& name) {
  if (!path[0]) return false;
  OwnedHandle folder(CreateFileW(path, FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!folder) return false;
  Naming naming = NameOf(folder.Get(), name);
  if (naming == Naming::TooLong) gListShort = true;
  return naming == Naming::Named;
}

void KeepFolderAt(const wchar_t* path, Kind kind) {
  Name name;
  if (NameFolderAt(path, name)) Keep(kind, name.units, name.length);
}

// The path of a Vista known folder into a MAX_PATH buffer; empty when the shell cannot name it.
bool KnownFolderPath(const GUID& id, wchar_t* path) {
  path[0] = 0;
  if (!gCalls.knownFolder) return false;
  OwnedTaskMemory<wchar_t> found;
  if (FAILED(gCalls.knownFolder(id, 0, nullptr, found.Put())) || !found) return false;
  size_t length = wcslen(found.Get());
  if (length == 0 || length >= MAX_PATH) return false;
  memcpy(path, found.Get(), (length + 1) * sizeof(wchar_t));
  return true;
}

bool ProfileFolderPath(ProfileFolderCall call, wchar_t* path) {
  DWORD size = MAX_PATH;
  path[0] = 0;
  if (!call || !call(path, &size)) path[0] = 0;
  return path[0] != 0;
}

// Where a user folder lies in the user's profile, kept for every profile. Two views of it: by final
// names (the folder really is in the profile), and by the shell's own paths (the profile's entry is a
// link to somewhere else, as Wine links Documents to the Linux home: in another profile the same entry
// may be a real folder).
struct Profile {
  wchar_t path[MAX_PATH];  // as the shell gives it, upper case
  size_t pathLength;
  Name final;
  bool named;
};

void KeepPlaceInProfile(const Profile& profile, const wchar_t* path, const Name* final) {
  if (final && profile.named && final->length > profile.final.length + 1 &&
      memcmp(final->units, profile.final.units, profile.final.length * sizeof(wchar_t)) == 0 &&
      final->units[profile.final.length] == L'\\') {
    Keep(kInProfile, final->units + profile.final.length + 1, final->length - profile.final.length - 1);
  }
  wchar_t text[MAX_PATH];
  size_t length = wcslen(path);
  if (profile.pathLength == 0 || length >= MAX_PATH) return;
  memcpy(text, path, (length + 1) * sizeof(wchar_t));
  length = DropFinalBackslash(text);
  CharUpperBuffW(text, DWORD(length));
  if (length > profile.pathLength + 1 && memcmp(text, profile.path, profile.pathLength * sizeof(wchar_t)) == 0 &&
      text[profile.pathLength] == L'\\')
    Keep(kInProfile, text + profile.pathLength + 1, length - profile.pathLength - 1);
}

void KeepUserFolder(const Profile& profile, const wchar_t* path) {
  Name name;
  bool named = NameFolderAt(path, name);
  if (named) Keep(kFolder, name.units, name.length);
  KeepPlaceInProfile(profile, path, named ? &name : nullptr);
}

void GatherList() {
  FindCalls();
  wchar_t path[MAX_PATH];

  // The user's profile, and the folder of profiles that holds it.
  Profile profile = {};
  if (GetSpecialFolderPathW(CSIDL_PROFILE, profile.path)) {
    profile.pathLength = DropFinalBackslash(profile.path);
    profile.named = NameFolderAt(profile.path, profile.final);
    CharUpperBuffW(profile.path, DWORD(profile.pathLength));
  }
  if (profile.named) {
    Keep(kFolder, profile.final.units, profile.final.length);
    size_t parent = profile.final.length;
    while (parent && profile.final.units[parent - 1] != L'\\') --parent;
    if (parent > 1) Keep(kProfiles, profile.final.units, parent - 1);  // without its backslash
  }
  if (ProfileFolderPath(gCalls.profilesFolder, path)) KeepFolderAt(path, kProfiles);
  if (KnownFolderPath(kUserProfiles, path)) KeepFolderAt(path, kProfiles);

  for (int csidl : kUserFolders)
    if (GetSpecialFolderPathW(csidl, path)) KeepUserFolder(profile, path);
  for (const GUID* id : kUserKnownFolders)
    if (KnownFolderPath(*id, path)) KeepUserFolder(profile, path);

  for (int csidl : kMachineFolders)
    if (GetSpecialFolderPathW(csidl, path)) KeepFolderAt(path, kFolder);
  for (const GUID* id : kMachineKnownFolders)
    if (KnownFolderPath(*id, path)) KeepFolderAt(path, kFolder);
  // Before Vista the public profile is "All Users"; since, this names ProgramData again.
  if (ProfileFolderPath(gCalls.allUsersFolder, path)) KeepFolderAt(path, kFolder);

  OwnedKey key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion", 0,
                    KEY_QUERY_VALUE | KEY_WOW64_64KEY, key.Put()) == ERROR_SUCCESS) {
    for (const wchar_t* value : kNativeProgramFolders) {
      wchar_t text[MAX_PATH];
      DWORD type = 0;
      DWORD size = sizeof text - sizeof(wchar_t);
      if (RegQueryValueExW(key.Get(), value, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS)
        continue;
      text[size / sizeof(wchar_t)] = 0;
      if (type == REG_SZ) {
        KeepFolderAt(text, kFolder);
      } else if (type == REG_EXPAND_SZ) {
        DWORD n = ExpandEnvironmentStringsW(text, path, MAX_PATH);
        if (n && n <= MAX_PATH) KeepFolderAt(path, kFolder);
      }
    }
  }
}

// Gathered by the first caller; a caller that comes meanwhile (another thread) waits for it.
void GatherListOnce() {
  if (InterlockedCompareExchange(&gListState, 2, 2) == 2) return;
  if (InterlockedCompareExchange(&gListState, 1, 0) == 0) {
    GatherList();
    InterlockedExchange(&gListState, 2);
    return;
  }
  while (InterlockedCompareExchange(&gListState, 2, 2) != 2) Sleep(1);
}

// True when a is b, or holds it (b goes on after a with a backslash).
bool IsOrHolds(const wchar_t* a, size_t aLength, const wchar_t* b, size_t bLength) {
  return aLength <= bLength && memcmp(a, b, aLength * sizeof(wchar_t)) == 0 &&
         (aLength == bLength || b[aLength] == L'\\');
}

// A profile in a folder of profiles, or a known folder's place in it, or a folder on the way to one.
bool IsInProfiles(const Name& name, const wchar_t* profiles, size_t length) {
  if (name.length <= length + 1 || memcmp(name.units, profiles, length * sizeof(wchar_t)) != 0 ||
      name.units[length] != L'\\')
    return false;
  size_t rest = length + 1;
  while (rest < name.length && name.units[rest] != L'\\') ++rest;
  if (rest == name.length) return true;  // the profile itself
  const wchar_t* inside = name.units + rest + 1;
  size_t insideLength = name.length - rest - 1;
  for (size_t at = 0; at < gListUsed;) {
    size_t entry = wcslen(gList + at + 1);
    if (gList[at] == kInProfile && IsOrHolds(inside, insideLength, gList + at + 1, entry)) return true;
    at += entry + 2;
  }
  return false;
}
}  // namespace

bool IsReservedFolder(FolderHandle folder) {
  HANDLE handle = static_cast<HANDLE>(folder);
  if (!handle || handle == INVALID_HANDLE_VALUE) return false;
  GatherListOnce();
  Name name;
  Naming naming = NameOf(handle, name);
  // No reserved folder's name is that long, nor any folder's that holds one.
  if (naming == Naming::TooLong) return gListShort;
  // A folder the system cannot name cannot be shown to be none of them.
  if (naming == Naming::Unnamed || name.length == 0 || gListShort) return true;
  if (IsVolumeRoot(handle, name)) return true;
  for (size_t at = 0; at < gListUsed;) {
    const wchar_t* entry = gList + at + 1;
    size_t length = wcslen(entry);
    if (gList[at] != kInProfile && IsOrHolds(name.units, name.length, entry, length)) return true;
    if (gList[at] == kProfiles && IsInProfiles(name, entry, length)) return true;
    at += length + 2;
  }
  return false;
}
