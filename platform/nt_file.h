// The calls of ntdll that open and make files and folders relative to a held folder and name what they
// opened: one home for the held folders (platform/held_folder_win32.cpp) and the uninstaller's relaunch
// folder (app/private_folder.cpp). They are looked up at run time, like the other calls newer than the
// oldest system the programs start on; without them (Nt().complete false) nothing is opened this way.
#pragma once
#include <windows.h>
#include <winternl.h>

#include <cstddef>

constexpr NTSTATUS kStatusInvalidParameter = NTSTATUS(0xC000000D);
constexpr NTSTATUS kStatusNoMoreFiles = NTSTATUS(0x80000006);
constexpr int kFileDispositionInformation = 13;

using NtCreateCall = NTSTATUS(NTAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK, PLARGE_INTEGER,
                                      ULONG, ULONG, ULONG, ULONG, PVOID, ULONG);
using NtFileInformationCall = NTSTATUS(NTAPI*)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG, int);
using NtQueryDirectoryCall = NTSTATUS(NTAPI*)(HANDLE, HANDLE, PVOID, PVOID, PIO_STATUS_BLOCK, PVOID, ULONG, int,
                                              BOOLEAN, PUNICODE_STRING, BOOLEAN);
using NtQueryObjectCall = NTSTATUS(NTAPI*)(HANDLE, int, PVOID, ULONG, PULONG);
using NtErrorCall = ULONG(NTAPI*)(NTSTATUS);

struct NtCalls {
  NtCreateCall create;
  NtFileInformationCall queryFile;
  NtFileInformationCall setFile;
  NtQueryDirectoryCall queryDirectory;
  NtQueryObjectCall queryObject;
  NtErrorCall toError;
  bool complete;
};
const NtCalls& Nt();
// The Win32 error for a status, as the file layer's callers know them.
DWORD ErrorOf(NTSTATUS status);

// Opens or makes the part name (units UTF-16 units) of folder; *information (when given) receives what the
// open did (FILE_CREATED, ...). As itself, a reparse point at the name is not followed (and, where the
// system takes OBJ_DONT_REPARSE, none at all); without asItself the part's own reparse point is let act
// (a compressed file then presents its contents): only for an item already seen, as itself, to be no
// link. descriptor: the security of what is made.
NTSTATUS OpenRelative(HANDLE* item, HANDLE folder, const WCHAR* name, size_t units, ACCESS_MASK access, ULONG share,
                      ULONG disposition, ULONG options, ULONG_PTR* information = nullptr, bool asItself = true,
                      PSECURITY_DESCRIPTOR descriptor = nullptr);

// The system's name of an open item ("\Device\HarddiskVolume2\Games\Zarlo"), in a buffer of its own (a
// name is at most 32,767 characters). Null when the system cannot name it.
struct ObjectName {
  UNICODE_STRING text;
  WCHAR room[32768];
};
const UNICODE_STRING* NameOf(HANDLE item, ObjectName& buffer);
// True when item is parent's name, a backslash and name (letter case aside, as the file system compares).
bool IsNamedAs(const UNICODE_STRING& item, const UNICODE_STRING& parent, const WCHAR* name, size_t units);
// Text compared as the file system compares names: letter case aside.
bool SameText(const WCHAR* a, const WCHAR* b, size_t count);
