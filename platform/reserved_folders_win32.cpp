// Reserved folders: the folders that belong to the system and to its users, never to a game. None ever
// holds the game and none is ever removed, whatever a record, a link or a typed path names.
//
// They are asked from the system (every known folder the shell lists, every special folder, the profile
// list, the 64-bit view of the registry), never spelled out, and a folder is compared with them by the
// system's own final names: each is opened, links followed, and named from its handle. So a short name,
// another letter case, or a link (a junction such as "Documents and Settings", a Documents redirected
// elsewhere) cannot pass one folder off as another. Asking costs some hundreds of shell calls and opens
// (tens of milliseconds under Wine), so the names are gathered once, at the first question, and kept for
// the life of the process.
#include "platform/held_folder.h"

#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <cwchar>

#include "platform/owned.h"
#include "platform/system_library.h"
#include "platform/text.h"

// The shell's known-folder manager (Vista's), declared here as far as it is used: the system's headers
// declare it only for Vista and later, and it is created at run time, so the programs start everywhere.
// (Outside the anonymous namespace: there the compiler would see no class that implements them, and
// take the calls for ones that never happen.)
struct ShellKnownFolder : IUnknown {  // IKnownFolder
  virtual HRESULT STDMETHODCALLTYPE GetId(GUID* id) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCategory(int* category) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetShellItem(DWORD flags, REFIID interfaceId, void** item) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPath(DWORD flags, wchar_t** path) = 0;
};
struct ShellKnownFolderManager : IUnknown {  // IKnownFolderManager
  virtual HRESULT STDMETHODCALLTYPE FolderIdFromCsidl(int csidl, GUID* id) = 0;
  virtual HRESULT STDMETHODCALLTYPE FolderIdToCsidl(REFGUID id, int* csidl) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFolderIds(GUID** ids, UINT* count) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFolder(REFGUID id, ShellKnownFolder** folder) = 0;
};

namespace {
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The longest final name kept for a reserved folder, its NUL included. The shell names none longer than
// MAX_PATH; a link can lead further, and this leaves it room.
constexpr size_t kEntryUnits = 1024;
// Every kept name, one after the other: a hundred or more names of a few dozen characters each (the
// system's known folders, their places in a profile), with room for the ones programs register.
constexpr size_t kListUnits = 65536;
// A folder with a longer final name is none of the reserved folders, holds none and is no folder of
// another user's profile: the longest of those is a profiles folder, a profile's name and a known
// folder's place in a profile.
constexpr size_t kNameUnits = 2 * kEntryUnits + kPartUnits;

// What a kept name stands for. The list holds each as its kind, its name and a NUL.
enum Kind : wchar_t {
  kFolder = L'F',     // a reserved folder; any folder that holds it is reserved too
  kTree = L'T',       // a reserved folder, and so is every folder below it (the Windows folder)
  kProfiles = L'P',   // a folder of profiles: reserved, and so is every folder directly in it
  kInProfile = L'K',  // where a known folder lies in a profile ("DOCUMENTS", "APPDATA\ROAMING")
};

// The calls that not every system has (Vista's, the profile list), and the native calls that name an
// open folder, all looked up at run time so the programs start everywhere.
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
using ProfileFolderCall = BOOL(WINAPI*)(wchar_t*, DWORD*);

struct SystemCalls {
  FinalPathCall finalPath;      // kernel32, Vista
  QueryObjectCall queryObject;  // ntdll: names an open folder where kernel32 cannot
  QueryFileCall queryFile;      // ntdll: the folder's name on its volume
  QueryFileCall queryVolume;    // ntdll: whether the volume is a network one
  ProfileFolderCall profilesFolder;   // userenv
  ProfileFolderCall allUsersFolder;   // userenv
};

// The known-folder manager's ids, and what its calls are asked and answer.
constexpr CLSID kKnownFolderManagerClass = {0x4df0c730, 0xdf9d, 0x4ae3, {0x91, 0x53, 0xaa, 0x6b, 0x82, 0xe9, 0x79, 0x5a}};
constexpr IID kKnownFolderManagerInterface = {0x8be2d872, 0x86aa, 0x4d47, {0xb7, 0x76, 0x32, 0xcc, 0xa4, 0x0c, 0x70, 0x18}};
constexpr int kVirtualCategory = 1;     // KF_CATEGORY_VIRTUAL: a shell namespace, no folder on a disk
constexpr DWORD kDoNotVerify = 0x4000;  // KF_FLAG_DONT_VERIFY: the path also of a folder not made yet
// Special folders are numbered below this (CSIDL values); the flags above it are not folders.
constexpr int kSpecialFolderCount = 0x40;

// A 32-bit program is shown the 32-bit Program Files under both CSIDLs and known folders; the 64-bit
// ones are named in the registry's 64-bit view.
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
  HMODULE profiles = LoadSystemLibrary("userenv.dll");
  gCalls.finalPath = FindLibraryCall<FinalPathCall>(kernel, "GetFinalPathNameByHandleW");
  gCalls.queryObject = FindLibraryCall<QueryObjectCall>(native, "NtQueryObject");
  gCalls.queryFile = FindLibraryCall<QueryFileCall>(native, "NtQueryInformationFile");
  gCalls.queryVolume = FindLibraryCall<QueryFileCall>(native, "NtQueryVolumeInformationFile");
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

// The system's own form of a path that cannot be opened (a known folder not made yet): where that
// folder will be once it is made, unless a link on the way leads elsewhere.
bool NameAsWritten(const wchar_t* path, Name& name) {
  const size_t length = wcslen(path);
  if (length < 3 || length >= MAX_PATH || path[1] != L':' || path[2] != L'\\') return false;
  memcpy(name.units, path, (length + 1) * sizeof(wchar_t));
  name.length = length;
  Tidy(name);
  return true;
}

// A known folder: reserved where it is (or will be), and its place in the profile in every profile.
void KeepKnownFolder(const Profile& profile, const wchar_t* path) {
  Name name;
  bool named = NameFolderAt(path, name) || NameAsWritten(path, name);
  if (named) Keep(kFolder, name.units, name.length);
  KeepPlaceInProfile(profile, path, named ? &name : nullptr);
}

// Every known folder the shell lists (Vista and later), whoever it belongs to (the user, the public
// profile, the machine), but the virtual ones: a namespace of the shell has no folder to hold a game.
void KeepListedFolders(const Profile& profile) {
  OwnedCom<ShellKnownFolderManager> manager;
  OwnedTaskMemory<GUID> ids;
  UINT count = 0;
  if (FAILED(CoCreateInstance(kKnownFolderManagerClass, nullptr, CLSCTX_INPROC_SERVER, kKnownFolderManagerInterface,
                              reinterpret_cast<void**>(manager.Put()))) ||
      FAILED(manager->GetFolderIds(ids.Put(), &count)) || !ids)
    return;
  for (UINT i = 0; i < count; ++i) {
    OwnedCom<ShellKnownFolder> folder;
    OwnedTaskMemory<wchar_t> path;
    int category = 0;
    if (SUCCEEDED(manager->GetFolder(ids.Get()[i], folder.Put())) && SUCCEEDED(folder->GetCategory(&category)) &&
        category != kVirtualCategory && SUCCEEDED(folder->GetPath(kDoNotVerify, path.Put())) && path && path.Get()[0])
      KeepKnownFolder(profile, path.Get());
  }
}

// A folder and everything below it, where the system says it is.
void KeepTree(const wchar_t* path) {
  Name name;
  if (NameFolderAt(path, name) || NameAsWritten(path, name)) Keep(kTree, name.units, name.length);
}

void GatherList() {
  FindCalls();
  ComApartment apartment;  // the known-folder manager is a COM object, whichever thread asks first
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

  // The known folders; every special folder too, the only list before Vista.
  KeepListedFolders(profile);
  for (int csidl = 0; csidl < kSpecialFolderCount; ++csidl)
    if (GetSpecialFolderPathW(csidl, path)) KeepKnownFolder(profile, path);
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

  // The system's own files, at every depth: the Windows folder, and Microsoft's folder of the machine's
  // application data (its Start menu, its services' data).
  if (GetSpecialFolderPathW(CSIDL_WINDOWS, path)) KeepTree(path);
  const wchar_t kMicrosoft[] = L"\\Microsoft";
  if (GetSpecialFolderPathW(CSIDL_COMMON_APPDATA, path) && wcslen(path) + wcslen(kMicrosoft) < MAX_PATH) {
    wcscat(path, kMicrosoft);
    KeepTree(path);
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

// A folder's final name among the reserved ones: one of them, one that holds one, one below a tree of
// them, or one in a folder of profiles (see IsInProfiles).
bool IsListed(const Name& name) {
  for (size_t at = 0; at < gListUsed;) {
    const wchar_t* entry = gList + at + 1;
    size_t length = wcslen(entry);
    if (gList[at] != kInProfile && IsOrHolds(name.units, name.length, entry, length)) return true;
    if (gList[at] == kTree && IsOrHolds(entry, length, name.units, name.length)) return true;
    if (gList[at] == kProfiles && IsInProfiles(name, entry, length)) return true;
    at += length + 2;
  }
  return false;
}

// The final name of an open folder, for the questions below: Named, or the answer that the name alone
// gives (*answer).
bool NameToAsk(HANDLE handle, Name& name, bool* answer) {
  GatherListOnce();
  Naming naming = NameOf(handle, name);
  // No reserved folder's name is that long, nor any folder's that holds one.
  if (naming == Naming::TooLong) *answer = gListShort;
  // A folder the system cannot name cannot be shown to be none of them.
  else if (naming == Naming::Unnamed || name.length == 0 || gListShort) *answer = true;
  else return true;
  return false;
}
}  // namespace

bool IsReservedFolder(FolderHandle folder) {
  HANDLE handle = static_cast<HANDLE>(folder);
  if (!handle || handle == INVALID_HANDLE_VALUE) return false;
  Name name;
  bool answer = true;
  if (!NameToAsk(handle, name, &answer)) return answer;
  return IsVolumeRoot(handle, name) || IsListed(name);
}

bool IsReservedBelow(FolderHandle folder, const char* below) {
  HANDLE handle = static_cast<HANDLE>(folder);
  if (!handle || handle == INVALID_HANDLE_VALUE) return false;
  Name name;
  bool answer = true;
  if (!NameToAsk(handle, name, &answer)) return answer;
  wchar_t parts[kPathSize];
  if (MultiByteToWideChar(CP_ACP, 0, below, -1, parts, int(kPathSize)) <= 0) return true;
  // Each folder that would be made, from the first below folder to the last, in the names' one form.
  for (const wchar_t* part = parts; *part;) {
    size_t size = 0;
    while (part[size] && !IsPathSeparator(part[size])) ++size;
    if (size) {
      if (name.length + 1 + size >= kNameUnits) return gListShort;
      name.units[name.length++] = L'\\';
      memcpy(name.units + name.length, part, size * sizeof(wchar_t));
      CharUpperBuffW(name.units + name.length, DWORD(size));
      name.length += size;
      name.units[name.length] = 0;
      if (IsListed(name)) return true;
    }
    part += size;
    if (*part) ++part;
  }
  return false;
}
