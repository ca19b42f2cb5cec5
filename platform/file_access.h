// The file access layer: every file the program reads, writes, measures or seeks goes through these
// operations. Each one reports its own failure in one message box with a fixed text and returns its
// failure value; callers only pass the failure on. One memory file (the package archive held in the
// program's resources) is served through the same handle operations under a reserved handle.
//
// Files are opened and created here by no name: below a game folder through the held folders
// (platform/held_folder.h: OpenFileIn, CreateFileIn), one part at a time and never through a link; the
// program's own file with OpenProgramFile. There is no open by a path, which would follow whatever
// link stands on the way.
#pragma once
#include <cstddef>
#include <cstdint>

using FileHandle = void*;  // the system's file handle; null means no file

// The reserved handle value of the memory file (-2, as a pointer-sized value).
extern FileHandle const kMemoryArchiveHandle;

// The running program's own file, open for reading; null (quietly) when it cannot be opened.
FileHandle OpenProgramFile();
FileHandle OpenMemoryFile(const void* base, uint32_t size);
void CloseFile(FileHandle& handle);
bool ReadFromFile(FileHandle handle, void* dest, uint32_t count);
bool WriteToFile(FileHandle handle, const void* source, uint32_t count);
uint32_t GetFileLength(FileHandle handle);
bool SeekFile(FileHandle handle, uint32_t offset);
uint32_t SeekFileEnd(FileHandle handle);
bool FileExists(const char* path);
bool FolderExists(const char* path);
// The layer's one message box; noted in the run's log too, and in an unattended run only there.
void ShowMessage(const char* text);

// Stamps a file with one time (creation, last access, last write); a Windows FILETIME value in UTC.
bool SetFileStamp(FileHandle handle, uint64_t filetime);
// Creates one folder (its parent must exist); true when it was created.
bool CreateOneFolder(const char* path);
// Shows text with the name of the file it concerns, in the shared message buffer.
void ShowNamedMessage(const char* text, const char* name);

// Fixed texts of the layer.
extern const char kOpenFailedText[];
extern const char kCreateFailedText[];
// What follows a message's text before the name of the file it concerns.
extern const char kFileIsCalledText[];
