/*
 * Gives FileHandle callers one set of read, write, seek, size and close calls. They work either on
 * platform files or on a single read-only block of memory. The memory file is one global record,
 * marked by a sentinel handle, and OpenMemoryFile replaces whatever was open before. Every memory
 * path first checks both the open flag and the sentinel. Platform failures are reported through
 * ShowMessage, which logs the text and shows it unless the run is silent; memory reads fail
 * without a message.
 */
#include "platform/file_access.h"

#include <cstring>

#include "platform/file_system.h"
#include "platform/process_state.h"
#include "platform/run_log.h"
#include "platform/text.h"

// Compared by value only. CloseFile, WriteToFile and SetFileStamp never pass it to the platform
// calls.
FileHandle const kMemoryArchiveHandle = reinterpret_cast<FileHandle>(static_cast<intptr_t>(-2));

const char kOpenFailedText[] = "Could not open/read from a file that was asked for.";
const char kCreateFailedText[] = "Could not create a file that was asked for.";
const char kFileIsCalledText[] = "\n\nThe file is called ";

namespace {
// The one memory file of the layer.
struct MemoryFile {
  const unsigned char* base;
  uint32_t size;
  uint32_t position;
  bool open;
} gMemory;

bool IsMemory(FileHandle handle) { return gMemory.open && handle == kMemoryArchiveHandle; }
}  // namespace

// Formats into the shared gMessageBuffer: the text, a blank line, then the file's name.
void ShowNamedMessage(const char* text, const char* name) {
  FormatText(gMessageBuffer, sizeof gMessageBuffer, "%s%s%s", text, kFileIsCalledText, name);
  ShowMessage(gMessageBuffer);
}

void ShowMessage(const char* text) {
  LogMessage(text);
  if (!gSilent) SystemShowMessage(text);
}

FileHandle OpenProgramFile() { return SystemOpenProgram(); }

FileHandle OpenMemoryFile(const void* base, uint32_t size) {
  gMemory.base = static_cast<const unsigned char*>(base);
  gMemory.size = size;
  gMemory.position = 0;
  gMemory.open = true;
  return kMemoryArchiveHandle;
}

void CloseFile(FileHandle& handle) {
  if (IsMemory(handle)) {
    gMemory = MemoryFile{};
  } else if (handle && handle != kMemoryArchiveHandle) {
    SystemClose(handle);
  }
  // Nulls the caller's handle, so a second close takes neither branch.
  handle = nullptr;
}

bool ReadFromFile(FileHandle handle, void* dest, uint32_t count) {
  if (IsMemory(handle)) {
    // SeekFile can move position past the end, which is why this guard exists. Example: reading 16
    // bytes at position 90 of 100 copies 10, moves position to 100 and returns false.
    uint32_t left = gMemory.position < gMemory.size ? gMemory.size - gMemory.position : 0;
    if (count <= left) {
      memcpy(dest, gMemory.base + gMemory.position, count);
      gMemory.position += count;
      return true;
    }
    if (left) memcpy(dest, gMemory.base + gMemory.position, left);
    gMemory.position = gMemory.size;
    return false;
  }
  uint32_t done = 0;
  if (!SystemRead(handle, dest, count, &done)) {
    ShowMessage(kOpenFailedText);
    return false;
  }
  if (done != count) {
    ShowMessage("File reading problem, not enough information was read.");
    return false;
  }
  return true;
}

bool WriteToFile(FileHandle handle, const void* source, uint32_t count) {
  if (handle == kMemoryArchiveHandle) return false;  // the memory file is read-only
  uint32_t done = 0;
  if (!SystemWrite(handle, source, count, &done)) {
    ShowMessage("Unable to write information to a file.");
    return false;
  }
  if (done != count) {
    ShowMessage("File writing problem, not enough information was written.");
    return false;
  }
  return true;
}

uint32_t GetFileLength(FileHandle handle) {
  if (IsMemory(handle)) return gMemory.size;
  uint32_t size = SystemFileSize(handle);
  // kAllOnes marks a failure. It is reported as length 0, which callers cannot tell apart from an
  // empty file.
  if (size == kAllOnes) {
    ShowMessage("Could not determine the size of one of the files that is needed.");
    return 0;
  }
  return size;
}

static const char kSeekFailedText[] = "Could not move to the position in the file that is needed.";

bool SeekFile(FileHandle handle, uint32_t offset) {
  if (IsMemory(handle)) {
    // The offset is not checked against size; a later read past the end fails.
    gMemory.position = offset;
    return true;
  }
  if (SystemSeek(handle, offset, false) == kAllOnes) {
    ShowMessage(kSeekFailedText);
    return false;
  }
  return true;
}

uint32_t SeekFileEnd(FileHandle handle) {
  if (IsMemory(handle)) {
    gMemory.position = gMemory.size;
    return gMemory.size;
  }
  uint32_t position = SystemSeek(handle, 0, true);
  if (position == kAllOnes) ShowMessage(kSeekFailedText);
  return position;
}

bool FileExists(const char* path) { return SystemFindFirst(path) == FoundKind::File; }
bool FolderExists(const char* path) { return SystemFindFirst(path) == FoundKind::Folder; }

bool SetFileStamp(FileHandle handle, uint64_t filetime) {
  // False for a null handle and for the memory file.
  return handle && handle != kMemoryArchiveHandle && SystemSetFileStamp(handle, filetime);
}

bool CreateOneFolder(const char* path) { return SystemCreateFolder(path); }
