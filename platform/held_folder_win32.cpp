// The Windows back end of held folders: every part is opened with NtCreateFile relative to its held
// parent's handle, as itself (FILE_OPEN_REPARSE_POINT, and OBJ_DONT_REPARSE where the system takes it),
// so no part is ever resolved through a link and nothing can be swapped between a check and a use.
// Windows opens a link or any other reparse point as itself and shows its attribute on the handle; Wine 8
// follows a Unix symbolic link even then. For an item that existed before, the system's own name for the
// open item is compared with the parent's name followed by the part asked for: on Windows it always
// agrees for an item opened as itself, under Wine it is what tells a followed link, which is then left.
#include <windows.h>
#include <winternl.h>
#include <shlobj.h>

#include "platform/held_folder.h"
#include "platform/owned.h"
#include "platform/system_library.h"

namespace {
constexpr NTSTATUS kStatusInvalidParameter = NTSTATUS(0xC000000D);
constexpr NTSTATUS kStatusNameNotFound = NTSTATUS(0xC0000034);
constexpr NTSTATUS kStatusPathNotFound = NTSTATUS(0xC000003A);
constexpr NTSTATUS kStatusNameCollision = NTSTATUS(0xC0000035);
constexpr NTSTATUS kStatusNotADirectory = NTSTATUS(0xC0000103);
constexpr NTSTATUS kStatusDirectoryNotEmpty = NTSTATUS(0xC0000101);
constexpr NTSTATUS kStatusNoMoreFiles = NTSTATUS(0x80000006);
constexpr ULONG kDontReparse = 0x1000;  // OBJ_DONT_REPARSE
constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr ACCESS_MASK kFolderAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
constexpr int kFileDirectoryInformation = 1;
constexpr int kFileDispositionInformation = 13;
constexpr int kFileAttributeTagInformation = 35;

struct DirectoryEntry {  // FILE_DIRECTORY_INFORMATION
  ULONG next;
  ULONG index;
  LARGE_INTEGER created, accessed, written, changed, endOfFile, allocated;
  ULONG attributes;
  ULONG nameBytes;
  WCHAR name[1];
};
struct AttributeTag {  // FILE_ATTRIBUTE_TAG_INFORMATION
  ULONG attributes;
  ULONG reparseTag;
};

// The system calls of ntdll, looked up at run time like the other calls newer than the oldest system
// the programs start on; without them nothing below a game folder is touched.
using CreateCall = NTSTATUS(NTAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK, PLARGE_INTEGER, ULONG,
                                    ULONG, ULONG, ULONG, PVOID, ULONG);
using QueryFileCall = NTSTATUS(NTAPI*)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG, int);
using QueryDirectoryCall = NTSTATUS(NTAPI*)(HANDLE, HANDLE, PVOID, PVOID, PIO_STATUS_BLOCK, PVOID, ULONG, int,
                                            BOOLEAN, PUNICODE_STRING, BOOLEAN);
using QueryObjectCall = NTSTATUS(NTAPI*)(HANDLE, int, PVOID, ULONG, PULONG);
using ErrorCall = ULONG(NTAPI*)(NTSTATUS);

struct NtCalls {
  CreateCall create;
  QueryFileCall queryFile;
  QueryFileCall setFile;
  QueryDirectoryCall queryDirectory;
  QueryObjectCall queryObject;
  ErrorCall toError;
  bool complete;
};

const NtCalls& Nt() {
  static const NtCalls calls = [] {
    NtCalls found = {};
    if (HMODULE ntdll = GetModuleHandleA("ntdll.dll")) {
      found.create = FindLibraryCall<CreateCall>(ntdll, "NtCreateFile");
      found.queryFile = FindLibraryCall<QueryFileCall>(ntdll, "NtQueryInformationFile");
      found.setFile = FindLibraryCall<QueryFileCall>(ntdll, "NtSetInformationFile");
      found.queryDirectory = FindLibraryCall<QueryDirectoryCall>(ntdll, "NtQueryDirectoryFile");
      found.queryObject = FindLibraryCall<QueryObjectCall>(ntdll, "NtQueryObject");
      found.toError = FindLibraryCall<ErrorCall>(ntdll, "RtlNtStatusToDosError");
    }
    found.complete = found.create && found.queryFile && found.setFile && found.queryDirectory && found.queryObject &&
                     found.toError;
    return found;
  }();
  return calls;
}

ULONG gDontReparse = kDontReparse;  // dropped once a system refuses it (older than Windows 10)

HANDLE AsHandle(FolderHandle folder) { return static_cast<HANDLE>(folder); }

// Opens the part name of folder as itself; information receives what the open did (FILE_CREATED, ...).
NTSTATUS OpenPart(HANDLE* item, HANDLE folder, const PartName& name, ACCESS_MASK access, ULONG share,
                  ULONG disposition, ULONG options, ULONG_PTR* information = nullptr) {
  *item = nullptr;
  if (!Nt().complete || !folder) return kStatusInvalidParameter;
  UNICODE_STRING text;
  text.Buffer = reinterpret_cast<PWSTR>(const_cast<uint16_t*>(name.units));
  text.Length = text.MaximumLength = USHORT(name.length * sizeof(WCHAR));
  for (;;) {
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE | gDontReparse, folder, nullptr);
    IO_STATUS_BLOCK io = {};
    NTSTATUS status = Nt().create(item, access | SYNCHRONIZE, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL, share,
                                  disposition, options | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT,
                                  nullptr, 0);
    if (status == kStatusInvalidParameter && gDontReparse) {
      gDontReparse = 0;
      continue;
    }
    if (status < 0) *item = nullptr;
    if (information) *information = io.Information;
    return status;
  }
}

bool IsMissing(NTSTATUS status) { return status == kStatusNameNotFound || status == kStatusPathNotFound; }

// The system's name of an open item, in one of two buffers (a name is at most 32,767 characters).
struct ObjectName {
  UNICODE_STRING text;
  WCHAR room[32768];
};
ObjectName gNames[2];

const UNICODE_STRING* NameOf(HANDLE item, ObjectName& buffer) {
  ULONG size = 0;
  if (Nt().queryObject(item, 1 /* ObjectNameInformation */, &buffer, sizeof buffer, &size) < 0) return nullptr;
  return &buffer.text;
}

WCHAR Upper(WCHAR c) { return WCHAR(reinterpret_cast<uintptr_t>(CharUpperW(reinterpret_cast<LPWSTR>(uintptr_t(c))))); }

bool SameText(const WCHAR* a, const WCHAR* b, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (a[i] != b[i] && Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

// The folder whose name gNames[0] holds: asked once while a walk stays in one folder, forgotten when the
// folder is let go (its handle's value may then name another folder).
HANDLE gNamedFolder;

// True when the open item's name is its folder's name, a backslash and the part asked for.
bool IsNamedAsAsked(HANDLE item, HANDLE folder, const PartName& name) {
  if (gNamedFolder != folder) gNamedFolder = NameOf(folder, gNames[0]) ? folder : nullptr;
  const UNICODE_STRING* parent = gNamedFolder ? &gNames[0].text : nullptr;
  const UNICODE_STRING* self = NameOf(item, gNames[1]);
  if (!parent || !self) return false;
  size_t base = parent->Length / sizeof(WCHAR);
  const size_t length = self->Length / sizeof(WCHAR);
  if (base && parent->Buffer[base - 1] == L'\\') --base;  // a volume's root ends with its backslash
  return length == base + 1 + name.length && SameText(self->Buffer, parent->Buffer, base) &&
         self->Buffer[base] == L'\\' && SameText(self->Buffer + base + 1, reinterpret_cast<const WCHAR*>(name.units), name.length);
}

bool Attributes(HANDLE item, ULONG* attributes) {
  IO_STATUS_BLOCK io;
  AttributeTag tag = {};
  if (Nt().queryFile(item, &io, &tag, sizeof tag, kFileAttributeTagInformation) < 0) return false;
  *attributes = tag.attributes;
  return true;
}

// What an item that was there before is, opened as itself from folder. *followed is set when the system
// reached something else than the name (a link it followed): nothing may be done through that handle.
PartKind Examine(HANDLE item, HANDLE folder, const PartName& name, bool* followed) {
  *followed = false;
  ULONG attributes = 0;
  if (!Attributes(item, &attributes)) return PartKind::Other;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return PartKind::Link;
  if (!IsNamedAsAsked(item, folder, name)) {
    *followed = true;
    return PartKind::Link;
  }
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PartKind::Folder : PartKind::File;
}

FolderHandle HoldFolderNamed(const wchar_t* path) {
  HANDLE folder = CreateFileW(path, kFolderAccess, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return nullptr;
  ULONG attributes = 0;
  if (!Nt().complete || !Attributes(folder, &attributes) || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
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

void ReleaseFolder(FolderHandle folder) {
  if (!folder) return;
  if (gNamedFolder == folder) gNamedFolder = nullptr;
  CloseHandle(AsHandle(folder));
}

FolderHandle HoldPart(FolderHandle folder, const PartName& name, bool create, PartKind* found) {
  HANDLE item = nullptr;
  ULONG_PTR done = 0;
  NTSTATUS status = OpenPart(&item, AsHandle(folder), name, kFolderAccess, kShareAll, create ? FILE_OPEN_IF : FILE_OPEN,
                             FILE_DIRECTORY_FILE, &done);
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
  *error = Nt().complete ? uint32_t(Nt().toError(status)) : ERROR_INVALID_FUNCTION;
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
    *error = Nt().complete ? uint32_t(Nt().toError(status)) : ERROR_INVALID_FUNCTION;
    return nullptr;
  }
  bool followed = false;
  const PartKind kind = Examine(file, AsHandle(folder), name, &followed);
  if (kind == PartKind::File) return file;
  CloseHandle(file);
  *found = kind;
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

DeleteResult DeletePart(FolderHandle folder, const PartName& name) {
  HANDLE item = nullptr;
  NTSTATUS status = OpenPart(&item, AsHandle(folder), name, DELETE | FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN, 0);
  if (status < 0) return IsMissing(status) ? DeleteResult::Missing : DeleteResult::Failed;
  OwnedHandle owned(item);
  // A link opened as itself goes as the link; one the system followed would take its target along.
  bool followed = false;
  Examine(item, AsHandle(folder), name, &followed);
  if (followed) return DeleteResult::Refused;
  IO_STATUS_BLOCK io;
  BOOLEAN dispose = TRUE;
  status = Nt().setFile(item, &io, &dispose, sizeof dispose, kFileDispositionInformation);
  if (status >= 0) return DeleteResult::Deleted;
  return status == kStatusDirectoryNotEmpty ? DeleteResult::NotEmpty : DeleteResult::Failed;
}

bool ListFolder(FolderHandle folder, PartHandler onPart, void* context) {
  if (!Nt().complete || !folder) return false;
  // One buffer a level: the handler may list a folder below before this listing goes on.
  alignas(8) unsigned char buffer[4096];
  for (BOOLEAN restart = TRUE;; restart = FALSE) {
    IO_STATUS_BLOCK io = {};
    NTSTATUS status = Nt().queryDirectory(AsHandle(folder), nullptr, nullptr, nullptr, &io, buffer, sizeof buffer,
                                          kFileDirectoryInformation, FALSE, nullptr, restart);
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
        const PartKind kind = (entry->attributes & FILE_ATTRIBUTE_REPARSE_POINT) ? PartKind::Link
                              : (entry->attributes & FILE_ATTRIBUTE_DIRECTORY) ? PartKind::Folder
                                                                               : PartKind::File;
        onPart(name, kind, context);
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
