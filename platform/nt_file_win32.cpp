/*
 * Looks up ntdll's file calls once and opens items relative to a held folder, retrying without
 * OBJ_DONT_REPARSE where the system rejects it. NameOf and IsNamedAs let a caller check that what
 * it opened carries its parent's system name, a backslash and the part as written.
 */
#include "platform/nt_file.h"

#include "platform/system_library.h"

namespace {
constexpr ULONG kDontReparse = 0x1000;  // OBJ_DONT_REPARSE
ULONG gDontReparse = kDontReparse;      // dropped once a system refuses it (older than Windows 10)

WCHAR Upper(WCHAR c) { return WCHAR(reinterpret_cast<uintptr_t>(CharUpperW(reinterpret_cast<LPWSTR>(uintptr_t(c))))); }
}  // namespace

const NtCalls& Nt() {
  static const NtCalls calls = [] {
    NtCalls found = {};
    if (HMODULE ntdll = GetModuleHandleA("ntdll.dll")) {
      found.create = FindLibraryCall<NtCreateCall>(ntdll, "NtCreateFile");
      found.queryFile = FindLibraryCall<NtFileInformationCall>(ntdll, "NtQueryInformationFile");
      found.setFile = FindLibraryCall<NtFileInformationCall>(ntdll, "NtSetInformationFile");
      found.queryDirectory = FindLibraryCall<NtQueryDirectoryCall>(ntdll, "NtQueryDirectoryFile");
      found.queryObject = FindLibraryCall<NtQueryObjectCall>(ntdll, "NtQueryObject");
      found.toError = FindLibraryCall<NtErrorCall>(ntdll, "RtlNtStatusToDosError");
    }
    // complete only when all six calls were found; OpenRelative, NameOf and ErrorOf check it
    // before calling any of them.
    found.complete = found.create && found.queryFile && found.setFile && found.queryDirectory && found.queryObject &&
                     found.toError;
    return found;
  }();
  return calls;
}

// Without the calls every status maps to ERROR_INVALID_FUNCTION.
DWORD ErrorOf(NTSTATUS status) { return Nt().complete ? DWORD(Nt().toError(status)) : ERROR_INVALID_FUNCTION; }

NTSTATUS OpenRelative(HANDLE* item, HANDLE folder, const WCHAR* name, size_t units, ACCESS_MASK access, ULONG share,
                      ULONG disposition, ULONG options, ULONG_PTR* information, bool asItself,
                      PSECURITY_DESCRIPTOR descriptor) {
  *item = nullptr;
  if (!Nt().complete || !folder) return kStatusInvalidParameter;
  UNICODE_STRING text;
  text.Buffer = const_cast<PWSTR>(name);
  // Length and MaximumLength count bytes, so name need not end with a null.
  text.Length = text.MaximumLength = USHORT(units * sizeof(WCHAR));
  for (;;) {
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE | gDontReparse, folder, descriptor);
    IO_STATUS_BLOCK io = {};
    // SYNCHRONIZE goes with FILE_SYNCHRONOUS_IO_NONALERT so that reads and writes on the handle
    // wait for completion.
    NTSTATUS status = Nt().create(item, access | SYNCHRONIZE, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL, share,
                                  disposition,
                                  options | (asItself ? FILE_OPEN_REPARSE_POINT : 0) | FILE_SYNCHRONOUS_IO_NONALERT,
                                  nullptr, 0);
    // gDontReparse is process-wide: once an invalid-parameter answer clears it, this open and
    // every later one run without the flag, and a second such answer is returned as it is.
    if (status == kStatusInvalidParameter && gDontReparse) {
      gDontReparse = 0;
      continue;
    }
    if (status < 0) *item = nullptr;
    // Filled in even on failure, from whatever the call left in io.
    if (information) *information = io.Information;
    return status;
  }
}

const UNICODE_STRING* NameOf(HANDLE item, ObjectName& buffer) {
  ULONG size = 0;
  if (!Nt().complete || Nt().queryObject(item, 1 /* ObjectNameInformation */, &buffer, sizeof buffer, &size) < 0)
    return nullptr;
  return &buffer.text;
}

bool SameText(const WCHAR* a, const WCHAR* b, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (a[i] != b[i] && Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

bool IsNamedAs(const UNICODE_STRING& item, const UNICODE_STRING& parent, const WCHAR* name, size_t units) {
  size_t base = parent.Length / sizeof(WCHAR);
  const size_t length = item.Length / sizeof(WCHAR);
  // Example: parent "\Device\HarddiskVolume2\" (24 units) gives base 23, so for name "Games" the
  // item must be 23 + 1 + 5 = 29 units long.
  if (base && parent.Buffer[base - 1] == L'\\') --base;  // a volume's root ends with its backslash
  return length == base + 1 + units && SameText(item.Buffer, parent.Buffer, base) && item.Buffer[base] == L'\\' &&
         SameText(item.Buffer + base + 1, name, units);
}
