// Back end of the file access layer: the system calls themselves. file_system_win32.cpp is the one that
// ships; file_system_posix.cpp serves the host build of the portable core and its tests. The layer above
// adds the messages. No call here opens a file by a path but the program's own.
#pragma once
#include <cstddef>
#include <cstdint>
#include "platform/file_access.h"

constexpr uint32_t kErrorSharingViolation = 32;
constexpr uint32_t kErrorLockViolation = 33;
constexpr uint32_t kErrorDeletePending = 303;  // the name's file is deleted, but still held open elsewhere
constexpr uint32_t kAllOnes = 0xFFFFFFFFu;

enum class FoundKind { Nothing, File, Folder };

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
