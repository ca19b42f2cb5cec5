#include "app/private_folder.h"

#include <aclapi.h>
#include <sddl.h>

#include <cwchar>

#include "platform/held_folder.h"
#include "platform/nt_file.h"
#include "platform/process_token.h"
#include "platform/system_library.h"

namespace {
constexpr ACCESS_MASK kFolderAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | SYNCHRONIZE;
// Held items are shared for reading and writing (others may list the folder and work inside it), never
// for deletion: nobody can rename or delete them while they are held.
constexpr ULONG kNotForDeletion = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr int kTokenIntegrityLevel = 25;
constexpr DWORD kHighIntegrity = 0x3000;  // SECURITY_MANDATORY_HIGH_RID
constexpr int kFolderAttempts = 1000;

// Opens or makes the part name of folder as itself: a reparse point at the name is never followed.
NTSTATUS OpenAsItself(HANDLE* item, HANDLE folder, const wchar_t* name, ACCESS_MASK access, ULONG share,
                      ULONG disposition, ULONG options, PSECURITY_DESCRIPTOR descriptor = nullptr) {
  return OpenRelative(item, folder, name, wcslen(name), access, share, disposition, options, nullptr, true, descriptor);
}

bool Dispose(HANDLE item) {
  IO_STATUS_BLOCK io;
  BOOLEAN dispose = TRUE;
  return Nt().setFile(item, &io, &dispose, sizeof dispose, kFileDispositionInformation) >= 0;
}

const wchar_t* FileNamePart(const wchar_t* path) {
  const wchar_t* name = path;
  for (const wchar_t* p = path; *p; ++p)
    if (*p == L'\\' || *p == L'/' || *p == L':') name = p + 1;
  return name;
}

// Joins folder and name (with a backslash between unless folder ends with one) in a buffer of
// kWidePathSize; false when it does not fit.
bool JoinPath(wchar_t* path, const wchar_t* folder, const wchar_t* name) {
  const size_t a = wcslen(folder), b = wcslen(name);
  const bool slash = a && folder[a - 1] != L'\\';
  if (a + slash + b >= kWidePathSize) return false;
  wmemcpy(path, folder, a);
  if (slash) path[a] = L'\\';
  wmemcpy(path + a + slash, name, b + 1);
  return true;
}

bool SidIsText(PSID sid, const wchar_t* wanted) {
  OwnedLocal<wchar_t*> text;
  return ConvertSidToStringSidW(sid, text.Put()) && wcscmp(text.Get(), wanted) == 0;
}
}  // namespace

bool ReadFolderStanding(FolderStanding* standing) {
  *standing = FolderStanding{};
  OwnedHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Put())) return false;
  DWORD size = 0;
  GetTokenInformation(token.Get(), TokenGroups, nullptr, 0, &size);
  OwnedLocal<void*> buffer(size ? LocalAlloc(LMEM_FIXED, size) : nullptr);
  if (!buffer || !GetTokenInformation(token.Get(), TokenGroups, buffer.Get(), size, &size)) return false;
  const TOKEN_GROUPS* groups = static_cast<const TOKEN_GROUPS*>(buffer.Get());
  for (DWORD i = 0; i < groups->GroupCount; ++i) {
    if (!SidIsText(groups->Groups[i].Sid, L"S-1-5-32-544")) continue;  // the Administrators group
    standing->elevated = (groups->Groups[i].Attributes & SE_GROUP_ENABLED) != 0;
    standing->administratorsOwn = standing->elevated && (groups->Groups[i].Attributes & SE_GROUP_OWNER) != 0;
  }
  // The integrity level (Windows Vista and later; older systems have none and give no label).
  union {
    SID_AND_ATTRIBUTES label;
    BYTE bytes[sizeof(SID_AND_ATTRIBUTES) + SECURITY_MAX_SID_SIZE];
  } level;
  if (GetTokenInformation(token.Get(), TOKEN_INFORMATION_CLASS(kTokenIntegrityLevel), &level, sizeof level, &size) &&
      IsValidSid(level.label.Sid) && *GetSidSubAuthorityCount(level.label.Sid) > 0) {
    const DWORD rid = *GetSidSubAuthority(level.label.Sid, *GetSidSubAuthorityCount(level.label.Sid) - 1);
    standing->highLabel = rid >= kHighIntegrity;
  }
  return true;
}

bool BuildPrivateFolderDescriptor(const FolderStanding& standing, OwnedLocal<PSECURITY_DESCRIPTOR>& descriptor) {
  // P: protected from the parent's entries; OICI: files and folders made inside inherit each entry.
  wchar_t text[384] = L"";
  if (standing.elevated) {
    if (standing.administratorsOwn) wcscat(text, L"O:BA");
    wcscat(text, L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)");
    // Mandatory label High, no write up, inherited: nothing below High integrity may change the folder
    // or the copy, whatever the entries say.
    if (standing.highLabel) wcscat(text, L"S:(ML;OICI;NW;;;HI)");
  } else {
    ProcessUser tokenUser;
    OwnedLocal<wchar_t*> user;
    if (!ReadProcessUser(&tokenUser) || !ConvertSidToStringSidW(tokenUser.Sid(), user.Put())) return false;
    if (wcslen(user.Get()) > 192) return false;
    wcscat(text, L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;");
    wcscat(text, user.Get());
    wcscat(text, L")");
  }
  return ConvertStringSecurityDescriptorToSecurityDescriptorW(text, SDDL_REVISION_1, descriptor.Put(), nullptr) !=
         FALSE;
}

bool GetRelaunchTemporaryFolder(wchar_t* path) {
  using TempPathCall = DWORD(WINAPI*)(DWORD, LPWSTR);
  static const TempPathCall temporaryPath2 =
      FindLibraryCall<TempPathCall>(GetModuleHandleA("kernel32.dll"), "GetTempPath2W");
  path[0] = 0;  // a call that fails may leave its buffer as it was
  const DWORD length = temporaryPath2 ? temporaryPath2(kWidePathSize, path) : GetTempPathW(kWidePathSize, path);
  return length > 0 && length < kWidePathSize;
}

HANDLE HoldTemporaryFolder(const wchar_t* path) {
  HANDLE folder = CreateFileW(path, kFolderAccess | FILE_READ_ATTRIBUTES, kNotForDeletion, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return nullptr;
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(folder, &information) || !(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    CloseHandle(folder);
    return nullptr;
  }
  return folder;
}

HANDLE CreatePrivateFolderIn(HANDLE parent, const wchar_t* name, PSECURITY_DESCRIPTOR descriptor, DWORD* error) {
  HANDLE folder = nullptr;
  // FILE_CREATE: anything of that name (a folder, a file, a link, also one that leads nowhere) is a
  // collision; the reparse point at the name is not followed to make the folder where it leads.
  const NTSTATUS status =
      OpenAsItself(&folder, parent, name, kFolderAccess, kNotForDeletion, FILE_CREATE, FILE_DIRECTORY_FILE, descriptor);
  *error = status < 0 ? ErrorOf(status) : ERROR_SUCCESS;
  return folder;
}

bool CopyFileInto(HANDLE folder, const wchar_t* name, HANDLE source, DWORD* error) {
  HANDLE made = nullptr;
  // FILE_CREATE: never over a file (or anything else) of that name that someone else put there first.
  const NTSTATUS status = OpenAsItself(&made, folder, name, FILE_WRITE_DATA | DELETE, 0, FILE_CREATE,
                                       FILE_NON_DIRECTORY_FILE | FILE_SEQUENTIAL_ONLY);
  if (status < 0) {
    *error = ErrorOf(status);
    return false;
  }
  OwnedHandle copy(made);
  static BYTE buffer[65536];
  for (;;) {
    DWORD got = 0, put = 0;
    if (!ReadFile(source, buffer, sizeof buffer, &got, nullptr)) break;
    if (got == 0) return true;
    if (!WriteFile(copy.Get(), buffer, got, &put, nullptr) || put != got) break;
  }
  *error = GetLastError();
  if (*error == ERROR_SUCCESS) *error = ERROR_WRITE_FAULT;
  Dispose(copy.Get());  // the copy cut short is this run's own: it goes when its handle closes
  return false;
}

HANDLE HoldFileIn(HANDLE folder, const wchar_t* name) {
  HANDLE file = nullptr;
  if (OpenAsItself(&file, folder, name, GENERIC_READ, FILE_SHARE_READ, FILE_OPEN, FILE_NON_DIRECTORY_FILE) < 0)
    return nullptr;
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(file, &information) ||
      (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
      information.nNumberOfLinks != 1 || !IsNamedIn(file, folder, name)) {
    CloseHandle(file);
    return nullptr;
  }
  return file;
}

bool IsNamedIn(HANDLE item, HANDLE parent, const wchar_t* name) {
  static ObjectName parentName, itemName;
  return NameOf(parent, parentName) && NameOf(item, itemName) &&
         IsNamedAs(itemName.text, parentName.text, name, wcslen(name));
}

bool FolderHoldsOnly(HANDLE folder, const wchar_t* name) {
  struct Look {
    const wchar_t* name;
    size_t units;
    int parts;
    bool other;
  } look = {name, wcslen(name), 0, false};
  const bool listed = ListFolder(folder, [](const PartName& part, PartKind kind, void* context) {
    Look& look = *static_cast<Look*>(context);
    ++look.parts;
    // The file system compares names without regard to case, so the copy is found that way too.
    look.other = look.other || kind != PartKind::File || part.length != look.units ||
                 !SameText(reinterpret_cast<const WCHAR*>(part.units), look.name, look.units);
  }, &look);
  // A listing cut short by an error proves nothing.
  return listed && look.parts == 1 && !look.other;
}

bool DeletePartOf(HANDLE folder, const wchar_t* name) {
  HANDLE item = nullptr;
  if (OpenAsItself(&item, folder, name, DELETE | FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN, 0) < 0) return false;
  OwnedHandle owned(item);
  // What the system reached elsewhere (a link that Wine followed) is not this folder's part: it stays.
  return IsNamedIn(item, folder, name) && Dispose(item);
}

bool PrepareRelaunchCopy(const wchar_t* program, const wchar_t* temporary, DWORD first, RelaunchCopy* copy,
                         wchar_t* failed) {
  copy->folderName[0] = copy->folderPath[0] = copy->copyPath[0] = 0;
  wcscpy(failed, temporary);
  copy->temporary.Reset(HoldTemporaryFolder(temporary));
  FolderStanding standing;
  OwnedLocal<PSECURITY_DESCRIPTOR> descriptor;
  if (!copy->temporary || !ReadFolderStanding(&standing) || !BuildPrivateFolderDescriptor(standing, descriptor))
    return false;
  // A folder that did not exist before; an existing one (someone else's, or a link) is never reused.
  DWORD number = first, error = ERROR_ALREADY_EXISTS;
  for (int attempt = 0; attempt < kFolderAttempts && error == ERROR_ALREADY_EXISTS; ++attempt, ++number) {
    wsprintfW(copy->folderName, L"ZarloUninstall%u", unsigned(number));
    if (!JoinPath(copy->folderPath, temporary, copy->folderName)) return false;  // the temporary folder's name is too long
    copy->folder.Reset(CreatePrivateFolderIn(copy->temporary.Get(), copy->folderName, descriptor.Get(), &error));
  }
  if (!copy->folder) {
    wcscpy(failed, copy->folderPath);
    return false;
  }
  // The folder is where its path says: the launch may use the path.
  if (!IsNamedIn(copy->folder.Get(), copy->temporary.Get(), copy->folderName)) {
    wcscpy(failed, copy->folderPath);
    AbandonRelaunchCopy(copy);
    return false;
  }
  const wchar_t* name = FileNamePart(program);
  if (!*name || !JoinPath(copy->copyPath, copy->folderPath, name)) {
    wcscpy(failed, copy->folderPath);
    AbandonRelaunchCopy(copy);
    return false;
  }
  wcscpy(failed, copy->copyPath);
  OwnedHandle source(CreateFileW(program, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!source || !CopyFileInto(copy->folder.Get(), name, source.Get(), &error)) {
    AbandonRelaunchCopy(copy);
    return false;
  }
  // Held for reading only while it starts; the folder must hold the copy and nothing else (anything else
  // came from someone else: a drive that keeps no permissions, or an administrator's doing).
  copy->copy.Reset(HoldFileIn(copy->folder.Get(), name));
  if (!copy->copy || !FolderHoldsOnly(copy->folder.Get(), name)) {
    if (copy->copy) wcscpy(failed, copy->folderPath);
    AbandonRelaunchCopy(copy);
    return false;
  }
  return true;
}

void AbandonRelaunchCopy(RelaunchCopy* copy) {
  copy->copy.Reset();
  const bool made = bool(copy->folder);
  if (made && copy->copyPath[0]) DeletePartOf(copy->folder.Get(), FileNamePart(copy->copyPath));
  copy->folder.Reset();  // the folder goes once it is let go: only this run made it
  if (made && copy->temporary) DeletePartOf(copy->temporary.Get(), copy->folderName);
  copy->temporary.Reset();
}

namespace {
constexpr wchar_t kFolderPrefix[] = L"ZarloUninstall";
constexpr size_t kFolderPrefixUnits = sizeof kFolderPrefix / sizeof kFolderPrefix[0] - 1;
constexpr int kEarlierCopiesAtOnce = 64;  // a start removes at most this many; the next start goes on

// True for a name the relaunch gives its folders: ZarloUninstall and a number (any letter case).
bool IsCopyFolderName(const WCHAR* name, size_t units) {
  if (units <= kFolderPrefixUnits || units >= 32 || !SameText(name, kFolderPrefix, kFolderPrefixUnits)) return false;
  for (size_t i = kFolderPrefixUnits; i < units; ++i)
    if (name[i] < L'0' || name[i] > L'9') return false;
  return true;
}

// True when the folder's access list lets nobody in but SYSTEM, the Administrators and this run's own
// user, as the relaunch's descriptor does (a system that keeps no descriptor, as Wine, makes one up from
// the folder's permissions: SYSTEM and the owner).
bool HasTheRelaunchDescriptor(HANDLE folder) {
  PACL dacl = nullptr;
  OwnedLocal<PSECURITY_DESCRIPTOR> kept;
  if (GetSecurityInfo(folder, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                      kept.Put()) != ERROR_SUCCESS || !dacl)
    return false;
  ProcessUser user;
  if (!ReadProcessUser(&user)) return false;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    ACE_HEADER* ace = nullptr;
    if (!GetAce(dacl, i, reinterpret_cast<void**>(&ace))) return false;
    if (ace->AceType == ACCESS_DENIED_ACE_TYPE) continue;  // refusals let nobody in
    if (ace->AceType != ACCESS_ALLOWED_ACE_TYPE) return false;
    PSID sid = &reinterpret_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart;
    if (!SidIsText(sid, L"S-1-5-18") && !SidIsText(sid, L"S-1-5-32-544") && !EqualSid(sid, user.Sid()))
      return false;
  }
  return true;
}

// The relaunch folders' names that the temporary folder lists, as themselves (no link), up to count.
int ListCopyFolders(HANDLE temporary, wchar_t (*names)[32], int count) {
  struct Found {
    wchar_t (*names)[32];
    int count, found;
  } found = {names, count, 0};
  ListFolder(temporary, [](const PartName& part, PartKind kind, void* context) {
    Found& found = *static_cast<Found*>(context);
    const WCHAR* name = reinterpret_cast<const WCHAR*>(part.units);
    if (found.found == found.count || kind != PartKind::Folder || !IsCopyFolderName(name, part.length)) return;
    wmemcpy(found.names[found.found], name, part.length);
    found.names[found.found++][part.length] = 0;
  }, &found);
  return found.found;
}
}  // namespace

int RemoveEarlierCopies(const wchar_t* program) {
  wchar_t temporary[kWidePathSize], own[kWidePathSize];
  if (!Nt().complete || !GetRelaunchTemporaryFolder(temporary)) return 0;
  // This program's own folder, when it is a copy: the part of its path below the temporary folder.
  own[0] = 0;
  const size_t base = wcslen(temporary);
  if (wcslen(program) > base && SameText(program, temporary, base)) {
    wcscpy(own, program + base);
    wchar_t* slash = wcschr(own, L'\\');
    if (slash) *slash = 0;
  }
  OwnedHandle held(HoldTemporaryFolder(temporary));
  if (!held) return 0;
  static wchar_t names[kEarlierCopiesAtOnce][32];
  const int listed = ListCopyFolders(held.Get(), names, kEarlierCopiesAtOnce);
  int removed = 0;
  for (int i = 0; i < listed; ++i) {
    const size_t units = wcslen(names[i]);
    if (wcslen(own) == units && SameText(own, names[i], units)) continue;
    HANDLE opened = nullptr;
    if (OpenAsItself(&opened, held.Get(), names[i], kFolderAccess | READ_CONTROL | FILE_READ_ATTRIBUTES, kShareAll,
                     FILE_OPEN, FILE_DIRECTORY_FILE) < 0)
      continue;
    OwnedHandle folder(opened);
    // Only a folder the relaunch made, holding its copy and nothing else (or nothing at all); a copy that
    // still runs cannot be deleted, and its folder stays with it.
    if (!IsNamedIn(folder.Get(), held.Get(), names[i]) || !HasTheRelaunchDescriptor(folder.Get())) continue;
    if (FolderHoldsOnly(folder.Get(), L"Uninstall.exe") && !DeletePartOf(folder.Get(), L"Uninstall.exe")) continue;
    folder.Reset();
    if (DeletePartOf(held.Get(), names[i])) ++removed;
  }
  return removed;
}
