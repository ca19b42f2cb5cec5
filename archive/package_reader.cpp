#include "archive/package_reader.h"

#include <cstring>

#include "archive/block_pipeline.h"
#include "platform/memory_blocks.h"
#include "platform/text.h"

PackageReader gPackage;

namespace {
// The directory must lie inside the archive, after the header: no record is ever read from a count that
// the archive cannot back.
bool DirectoryFits(const ArchiveHeader& h, uint32_t length) {
  if (h.directoryOffset < sizeof(ArchiveHeader) || h.directoryOffset > length) return false;
  return h.entryCount <= (length - h.directoryOffset) / sizeof(DirectoryRecord);
}

bool FailOpen() {
  gPackage.directory = nullptr;
  CloseFile(gPackage.archive);
  return false;
}

// Reads directory record index (below the entry count, so inside the archive) into the current record.
void ReadRecordAt(uint32_t index) {
  memcpy(&gPackage.current, gPackage.directory + size_t(index) * sizeof(DirectoryRecord), sizeof gPackage.current);
  gPackage.current.name[kEntryNameSize - 1] = 0;  // a name always ends inside its field
}

void ForgetExtraction() {
  gPackage.block = static_cast<unsigned char*>(FreeBlock(gPackage.block));
  ResetHeldPath(gPackage.held);
}
}  // namespace

bool OpenPackage(const void* data, uint32_t length) {
  StopBlockPipeline();
  gPackage.archive = OpenMemoryFile(data, length);
  gPackage.data = static_cast<const unsigned char*>(data);
  gPackage.size = length;
  gPackage.directory = nullptr;
  gPackage.cursor = 0;
  ForgetExtraction();
  if (!ReadFromFile(gPackage.archive, &gPackage.header, sizeof gPackage.header)) return FailOpen();

  const ArchiveHeader& h = gPackage.header;
  if (h.version == kArchiveVersionSingle) {
    if (!ReadFromFile(gPackage.archive, &gPackage.current, sizeof gPackage.current)) return FailOpen();
    gPackage.current.name[kEntryNameSize - 1] = 0;
    return true;
  }
  if (h.version != kArchiveVersionDirectory) {
    ShowMessage("Unknown compressed file library version.");
    return FailOpen();
  }
  if (!DirectoryFits(h, length)) return FailOpen();
  // The package is in memory already, and the directory is proven to lie inside it: the records are read
  // from there, one at a time into the current record.
  gPackage.directory = gPackage.data + h.directoryOffset;
  if (!SeekFile(gPackage.archive, h.directoryOffset)) return FailOpen();
  return true;
}

bool RewindDirectory() {
  gPackage.cursor = 0;
  return gPackage.directory != nullptr;
}

bool NextRecord() {
  if (gPackage.cursor >= gPackage.header.entryCount || !gPackage.directory) return false;
  ReadRecordAt(gPackage.cursor++);
  return true;
}

bool ReadRecord(uint32_t index) {
  if (gPackage.header.version == kArchiveVersionSingle) return index == 0;  // current is its one record
  if (index >= gPackage.header.entryCount || !gPackage.directory) return false;
  ReadRecordAt(index);
  gPackage.cursor = index + 1;
  return true;
}

uint32_t FindEntry(const char* name) {
  if (!gPackage.directory) return 0;
  for (uint32_t i = 0; i < gPackage.header.entryCount; ++i) {
    ReadRecordAt(i);
    if (CompareNoCase(gPackage.current.name, name) == 0) return gPackage.current.dataOffset;
  }
  return 0;
}

bool ClosePackage() {
  StopBlockPipeline();
  gPackage.directory = nullptr;
  CloseFile(gPackage.archive);
  ForgetExtraction();
  return true;
}
