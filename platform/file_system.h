// Back end of the file access layer: the system calls themselves. file_system_win32.cpp is the one that
// ships (CreateFileA and friends with the exact parameters); file_system_posix.cpp serves the host build
// of the portable core and its tests. The layer above adds the waits, the fallbacks and the messages.
#pragma once
#include <cstddef>
#include <cstdint>
#include "platform/file_access.h"

enum class OpenMode {
  Read,            // read access, shared for reading, existing file, sequential scan
  Update,          // read and write, no sharing, existing file
  UpdateOrCreate,  // read and write, no sharing, opened or created
  Create,          // read and write, no sharing, created or truncated
};

constexpr uint32_t kErrorSharingViolation = 32;
constexpr uint32_t kErrorLockViolation = 33;
constexpr uint32_t kErrorDeletePending = 303;  // the name's file is deleted, but still held open elsewhere
constexpr uint32_t kAllOnes = 0xFFFFFFFFu;

enum class FoundKind { Nothing, File, Folder };

// Null on failure, with the system's error code in *error.
FileHandle SystemOpen(const char* name, OpenMode mode, uint32_t* error);
// A read-write file that disappears when closed; null on failure (the back end has reported it).
FileHandle SystemCreateTemp();
// The running program's own file, open for reading; null when it cannot be opened.
FileHandle SystemOpenProgram();
void SystemClose(FileHandle handle);
bool SystemRead(FileHandle handle, void* dest, uint32_t count, uint32_t* done);
bool SystemWrite(FileHandle handle, const void* source, uint32_t count, uint32_t* done);
uint32_t SystemFileSize(FileHandle handle);                       // kAllOnes on failure
uint32_t SystemSeek(FileHandle handle, uint32_t offset, bool fromEnd);  // kAllOnes on failure
FoundKind SystemFindFirst(const char* pattern);                   // kind of the first match
void SystemSleep(uint32_t milliseconds);
void SystemShowMessage(const char* text);
bool SystemSetFileStamp(FileHandle handle, uint64_t filetime);
bool SystemCreateFolder(const char* path);
