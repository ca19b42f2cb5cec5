// The Windows back end of held folders: every part is opened with NtCreateFile relative to its held
// parent's handle, as itself (FILE_OPEN_REPARSE_POINT, and OBJ_DONT_REPARSE where the system takes it),
// so no part is ever resolved through a link and nothing can be swapped between a check and a use.
// Windows opens a link or any other reparse point as itself and shows its attribute on the handle; Wine 8
// follows a Unix symbolic link even then. For an item that existed before, the system's own name for the
// open item is compared with the parent's name followed by the part asked for: on Windows it always
// agrees for an item opened as itself, under Wine it is what tells a followed link, which is then left.
// Only a reparse point that stands for another name is a link; the others (compressed, deduplicated,
// cloud files) are the item itself. FAT32 and exFAT have no reparse points and answer no tag query: their
// basic attributes answer. Deletion takes POSIX semantics where the volume has them, so the name leaves
// at once even while another program (a scanner, the indexer) still holds the file.
#include <windows.h>
#include <shlobj.h>

#include "platform/file_system.h"
#include "platform/held_folder.h"
#include "platform/nt_file.h"
#include "platform/owned.h"
#include "platform/system_library.h"

namespace {
constexpr NTSTATUS kStatusNameNotFound = NTSTATUS(0xC0000034);
constexpr NTSTATUS kStatusPathNotFound = NTSTATUS(0xC000003A);
constexpr NTSTATUS kStatusNameCollision = NTSTATUS(0xC0000035);
constexpr NTSTATUS kStatusNotADirectory = NTSTATUS(0xC0000103);
constexpr NTSTATUS kStatusDirectoryNotEmpty = NTSTATUS(0xC0000101);
constexpr NTSTATUS kStatusInvalidInfoClass = NTSTATUS(0xC0000003);
constexpr NTSTATUS kStatusNotImplemented = NTSTATUS(0xC0000002);
constexpr NTSTATUS kStatusNotSupported = NTSTATUS(0xC00000BB);
constexpr NTSTATUS kStatusAccessDenied = NTSTATUS(0xC0000022);
constexpr NTSTATUS kStatusSharingViolation = NTSTATUS(0xC0000043);
constexpr NTSTATUS kStatusDeletePending = NTSTATUS(0xC0000056);
constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr ACCESS_MASK kFolderAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
constexpr int kFileFullDirectoryInformation = 2;
constexpr int kFileBasicInformation = 4;
constexpr int kFileAttributeTagInformation = 35;
constexpr int kFileDispositionInformationEx = 64;
constexpr ULONG kDispositionDelete = 0x1;          // FILE_DISPOSITION_DELETE
constexpr ULONG kDispositionPosixSemantics = 0x2;  // FILE_DISPOSITION_POSIX_SEMANTICS

struct DirectoryEntry {  // FILE_FULL_DIR_INFORMATION
  ULONG next;
  ULONG index;
  LARGE_INTEGER created, accessed, written, changed, endOfFile, allocated;
  ULONG attributes;
  ULONG nameBytes;
  ULONG eaSize;  // a reparse point's tag, for a reparse point
  WCHAR name[1];
};
struct AttributeTag {  // FILE_ATTRIBUTE_TAG_INFORMATION
  ULONG attributes;
  ULONG reparseTag;
};
struct BasicInformation {  // FILE_BASIC_INFORMATION
  LARGE_INTEGER created, accessed, written, changed;
  ULONG attributes;
};

HANDLE AsHandle(FolderHandle folder) { return static_cast<HANDLE>(folder); }

// Opens the part name of folder, as OpenRelative does.
NTSTATUS OpenPart(HANDLE* item, HANDLE folder, const PartName& name, ACCESS_MASK access, ULONG share,
                  ULONG disposition, ULONG options, ULONG_PTR* information = nullptr, bool asItself = true) {
  return OpenRelative(item, folder, reinterpret_cast<const WCHAR*>(name.units), name.length, access, share,
                      disposition, options, information, asItself);
}

bool IsMissing(NTSTATUS status) { return status == kStatusNameNotFound || status == kStatusPathNotFound; }
// In use for now: held without sharing its deletion, or deleted already while another handle is open.
bool IsBusy(NTSTATUS status) { return status == kStatusSharingViolation || status == kStatusDeletePending; }

// The names of a folder and of an item opened in it.
ObjectName gNames[2];

// The folder whose name gNames[0] holds: asked once while a walk stays in one folder, forgotten when the
// folder is let go (its handle's value may then name another folder).
HANDLE gNamedFolder;

// True when the open item's name is its folder's name, a backslash and the part asked for.
bool IsNamedAsAsked(HANDLE item, HANDLE folder, const PartName& name) {
  if (gNamedFolder != folder) gNamedFolder = NameOf(folder, gNames[0]) ? folder : nullptr;
  const UNICODE_STRING* self = NameOf(item, gNames[1]);
  return gNamedFolder && self &&
         IsNamedAs(*self, gNames[0].text, reinterpret_cast<const WCHAR*>(name.units), name.length);
}

// The item's attributes and, for a reparse point, its tag. A volume that answers no tag query (FAT32,
// exFAT: no reparse points there) answers with its basic attributes.
bool Attributes(HANDLE item, ULONG* attributes, ULONG* reparseTag) {
  IO_STATUS_BLOCK io;
  AttributeTag tag = {};
  if (Nt().queryFile(item, &io, &tag, sizeof tag, kFileAttributeTagInformation) >= 0) {
    *attributes = tag.attributes;
    *reparseTag = tag.reparseTag;
    return true;
  }
  BasicInformation basic = {};
  if (Nt().queryFile(item, &io, &basic, sizeof basic, kFileBasicInformation) < 0) return false;
  *attributes = basic.attributes;
  *reparseTag = 0;
  return true;
}

// What an item that was there before is, opened as itself from folder. *followed is set when the system
// reached something else than the name (a link it followed): nothing may be done through that handle.
// *attributes (when given) receives its attributes.
PartKind Examine(HANDLE item, HANDLE folder, const PartName& name, bool* followed, ULONG* attributes = nullptr) {
  *followed = false;
  ULONG seen = 0, tag = 0;
  if (!attributes) attributes = &seen;
  if (!Attributes(item, attributes, &tag)) return PartKind::Other;
  const PartKind kind = KindOfAttributes(*attributes, tag);
  if (kind == PartKind::Link) return kind;
  if (!IsNamedAsAsked(item, folder, name)) {
    *followed = true;
    return PartKind::Link;
  }
  return kind;
}

// True when every part the folder lists is deleted already and only waits for another program's handle
// to close: a folder that is "not empty" only for now.
bool HoldsOnlyPendingDeletions(FolderHandle folder) {
  struct Look {
    FolderHandle folder;
    bool pending;
  } look = {folder, true};
  const bool listed = ListFolder(folder, [](const PartName& name, PartKind, void* context) {
    Look& look = *static_cast<Look*>(context);
    HANDLE item = nullptr;
    const NTSTATUS status = OpenPart(&item, AsHandle(look.folder), name, FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN, 0);
    if (status >= 0) CloseHandle(item);
    look.pending = look.pending && status == kStatusDeletePending;
  }, &look);
  return listed && look.pending;
}

// Marks an open item for deletion: with POSIX semantics where the volume has them (NTFS on Windows 10
// 1709 and later), so that the name leaves at once; the classic way otherwise (*classic), where the name
// stays until the last handle closes. NotEmpty after a classic deletion may be for now only: such names
// are still listed in the folder (HoldsOnlyPendingDeletions tells).
DeleteResult Dispose(HANDLE item, bool* classic) {
  IO_STATUS_BLOCK io;
  ULONG flags = kDispositionDelete | kDispositionPosixSemantics;
  NTSTATUS status = Nt().setFile(item, &io, &flags, sizeof flags, kFileDispositionInformationEx);
  *classic = status == kStatusInvalidParameter || status == kStatusInvalidInfoClass || status == kStatusNotSupported ||
             status == kStatusNotImplemented;
  if (*classic) {
    BOOLEAN dispose = TRUE;
    status = Nt().setFile(item, &io, &dispose, sizeof dispose, kFileDispositionInformation);
  }
  if (status >= 0) return DeleteResult::Deleted;
  if (IsBusy(status)) return DeleteResult::Busy;
  return status == kStatusDirectoryNotEmpty ? DeleteResult::NotEmpty : DeleteResult::Failed;
}

FolderHandle HoldFolderNamed(const wchar_t* path) {
  HANDLE folder = CreateFileW(path, kFolderAccess, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return nullptr;
  ULONG attributes = 0, tag = 0;
  if (!Nt().complete || !Attributes(folder, &attributes, &tag) || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    CloseHandle(folder);
    return nullptr;
  }
  return folder;
}
}  // namespace

FolderHandle HoldFolder(const char* path) {
  wchar_t wide[MAX_PATH + 1];
  int n = MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH);
  if (n <= 1) return nullptr;
  // "D:" alone names the drive's current folder; its root is "D:\".
  if (n == 3 && wide[1] == L':') {
    wide[2] = L'\\';
    wide[3] = 0;
  }
  return HoldFolderNamed(wide);
}

FolderHandle HoldApplicationDataFolder() {
  wchar_t folder[MAX_PATH];
  return GetSpecialFolderPathW(CSIDL_APPDATA, folder) ? HoldFolderNamed(folder) : nullptr;
}

bool IdentityOf(void* item, ItemIdentity* identity) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(static_cast<HANDLE>(item), &information)) return false;
  identity->volume = information.dwVolumeSerialNumber;
  identity->file = (uint64_t(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
  return true;
}

void ReleaseFolder(FolderHandle folder) {
  if (!folder) return;
  if (gNamedFolder == folder) gNamedFolder = nullptr;
  CloseHandle(AsHandle(folder));
}

FolderHandle HoldPart(FolderHandle folder, const PartName& name, bool create, PartKind* found, bool forRun) {
  // A game folder's hold shares no deletion; where another program's handle forbids that (it holds the
  // folder with the right to delete it), it is held as any other part is.
  struct Hold {
    ACCESS_MASK access;
    ULONG share;
  };
  static const Hold kRunHolds[] = {{kFolderAccess, FILE_SHARE_READ | FILE_SHARE_WRITE}, {kFolderAccess, kShareAll}};
  static const Hold kPartHold[] = {{kFolderAccess, kShareAll}};
  const Hold* holds = forRun ? kRunHolds : kPartHold;
  const int count = forRun ? 2 : 1;
  HANDLE item = nullptr;
  ULONG_PTR done = 0;
  NTSTATUS status = kStatusAccessDenied;
  for (int i = 0; i < count; ++i) {
    status = OpenPart(&item, AsHandle(folder), name, holds[i].access, holds[i].share, create ? FILE_OPEN_IF : FILE_OPEN,
                      FILE_DIRECTORY_FILE, &done);
    if (status != kStatusSharingViolation) break;
  }
  if (status >= 0) {
    if (done == FILE_CREATED) {  // made just now: nothing else can be there
      *found = PartKind::Missing;
      return item;
    }
    bool followed = false;
    *found = Examine(item, AsHandle(folder), name, &followed);
    if (*found == PartKind::Folder) return item;
    CloseHandle(item);
    return nullptr;
  }
  *found = IsMissing(status) ? PartKind::Missing : status == kStatusNotADirectory ? ProbePart(folder, name) : PartKind::Other;
  return nullptr;
}

FileHandle CreatePartFile(FolderHandle folder, const PartName& name, PartKind* found, uint32_t* error) {
  HANDLE file = nullptr;
  *found = PartKind::Missing;
  // Create-new: a file, a folder or a link of that name is never opened, let alone written into.
  NTSTATUS status = OpenPart(&file, AsHandle(folder), name, GENERIC_READ | GENERIC_WRITE, 0, FILE_CREATE,
                             FILE_NON_DIRECTORY_FILE);
  if (status >= 0) return file;
  *error = status == kStatusDeletePending ? kErrorDeletePending : uint32_t(ErrorOf(status));
  if (status == kStatusNameCollision) {
    *found = ProbePart(folder, name);
    if (*found == PartKind::Missing) *found = PartKind::Other;  // gone again, or a link that leads nowhere
  }
  return nullptr;
}

FileHandle OpenPartFile(FolderHandle folder, const PartName& name, PartKind* found, uint32_t* error) {
  HANDLE file = nullptr;
  *found = PartKind::Missing;
  NTSTATUS status = OpenPart(&file, AsHandle(folder), name, GENERIC_READ, FILE_SHARE_READ, FILE_OPEN,
                             FILE_NON_DIRECTORY_FILE | FILE_SEQUENTIAL_ONLY);
  if (status < 0) {
    *error = uint32_t(ErrorOf(status));
    return nullptr;
  }
  bool followed = false;
  ULONG attributes = 0;
  const PartKind kind = Examine(file, AsHandle(folder), name, &followed, &attributes);
  if (kind == PartKind::File && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return file;
  if (kind == PartKind::File) {
    // A compressed or deduplicated file presents its contents only when its reparse point is let act:
    // opened again so, and read only when it is the very file just seen as itself.
    HANDLE contents = nullptr;
    ItemIdentity seen, reopened;
    if (OpenPart(&contents, AsHandle(folder), name, GENERIC_READ, FILE_SHARE_READ, FILE_OPEN,
                 FILE_NON_DIRECTORY_FILE | FILE_SEQUENTIAL_ONLY, nullptr, false) >= 0) {
      if (IdentityOf(file, &seen) && IdentityOf(contents, &reopened) && seen == reopened) {
        CloseHandle(file);
        return contents;
      }
      CloseHandle(contents);
    }
  }
  CloseHandle(file);
  *found = kind == PartKind::File ? PartKind::Other : kind;
  *error = ERROR_ACCESS_DENIED;
  return nullptr;
}

PartKind ProbePart(FolderHandle folder, const PartName& name) {
  HANDLE item = nullptr;
  NTSTATUS status = OpenPart(&item, AsHandle(folder), name, FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN, 0);
  if (status < 0) return IsMissing(status) ? PartKind::Missing : PartKind::Other;
  OwnedHandle owned(item);
  bool followed = false;
  return Examine(item, AsHandle(folder), name, &followed);
}

DeleteResult DeletePartOnce(FolderHandle folder, const PartName& name, const ItemIdentity* expected) {
  HANDLE item = nullptr;
  NTSTATUS status = OpenPart(&item, AsHandle(folder), name, DELETE | FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN, 0);
  if (status < 0) return IsMissing(status) ? DeleteResult::Missing : IsBusy(status) ? DeleteResult::Busy : DeleteResult::Failed;
  OwnedHandle owned(item);
  // A link opened as itself goes as the link; one the system followed would take its target along.
  bool followed = false;
  const PartKind kind = Examine(item, AsHandle(folder), name, &followed);
  if (followed) return DeleteResult::Refused;
  ItemIdentity identity;
  if (expected && !(IdentityOf(item, &identity) && identity == *expected)) return DeleteResult::Swapped;
  bool classic = false;
  DeleteResult result = Dispose(item, &classic);
  if (result == DeleteResult::NotEmpty && classic && kind == PartKind::Folder) {
    PartKind seen = PartKind::Other;
    if (FolderHandle listed = HoldPart(folder, name, false, &seen)) {
      if (HoldsOnlyPendingDeletions(listed)) result = DeleteResult::Busy;
      ReleaseFolder(listed);
    }
  }
  return result;
}

bool ListFolder(FolderHandle folder, PartHandler onPart, void* context) {
  if (!Nt().complete || !folder) return false;
  // One buffer a level: the handler may list a folder below before this listing goes on.
  alignas(8) unsigned char buffer[4096];
  for (BOOLEAN restart = TRUE;; restart = FALSE) {
    IO_STATUS_BLOCK io = {};
    NTSTATUS status = Nt().queryDirectory(AsHandle(folder), nullptr, nullptr, nullptr, &io, buffer, sizeof buffer,
                                          kFileFullDirectoryInformation, FALSE, nullptr, restart);
    if (status == kStatusNoMoreFiles) return true;
    if (status < 0) return false;
    for (ULONG at = 0;;) {
      const DirectoryEntry* entry = reinterpret_cast<const DirectoryEntry*>(buffer + at);
      const ULONG units = entry->nameBytes / sizeof(WCHAR);
      const bool dots = entry->name[0] == L'.' && (units == 1 || (units == 2 && entry->name[1] == L'.'));
      if (!dots && units < kPartUnits) {
        PartName name;
        for (ULONG i = 0; i < units; ++i) name.units[i] = entry->name[i];
        name.length = units;
        const ULONG tag = (entry->attributes & FILE_ATTRIBUTE_REPARSE_POINT) ? entry->eaSize : 0;
        onPart(name, KindOfAttributes(entry->attributes, tag), context);
      }
      if (!entry->next) break;
      at += entry->next;
    }
  }
}

bool MakePartName(const char* text, size_t length, PartName* name) {
  if (length == 0 || length >= kPartUnits) return false;
  int n = MultiByteToWideChar(CP_ACP, 0, text, int(length), reinterpret_cast<LPWSTR>(name->units), int(kPartUnits - 1));
  if (n <= 0) return false;
  name->length = uint32_t(n);
  // One part, never a stream, never the folder itself or its parent.
  for (int i = 0; i < n; ++i)
    if (name->units[i] == L'\\' || name->units[i] == L'/' || name->units[i] == L':' || name->units[i] == 0) return false;
  return !(name->units[0] == L'.' && (n == 1 || (n == 2 && name->units[1] == L'.')));
}

void PartNameText(const PartName& name, char* text, size_t capacity) {
  if (capacity == 0) return;
  int n = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(name.units), int(name.length), text,
                              int(capacity - 1), "?", nullptr);
  text[n > 0 ? n : 0] = 0;
}
