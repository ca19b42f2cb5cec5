#include "archive/package_reader.h"

#include "archive/block_pipeline.h"

#include "platform/memory_blocks.h"
#include "platform/text.h"

PackageReader gPackage;

namespace {
constexpr uint32_t kCopyPiece = 50 * sizeof(DirectoryRecord);  // 14,400 bytes

// The directory must lie inside the archive, after the header: no copy or allocation is ever driven by
// a count that the archive cannot back.
bool DirectoryFits(const ArchiveHeader& h, uint32_t length) {
  if (h.directoryOffset < sizeof(ArchiveHeader) || h.directoryOffset > length) return false;
  return h.entryCount <= (length - h.directoryOffset) / sizeof(DirectoryRecord);
}

bool FailOpen() {
  CloseFile(gPackage.archive);
  return false;
}

// Reads the directory record where the directory file stands into the current record.
bool ReadRecordHere() {
  const bool read = ReadFromFile(gPackage.directory, &gPackage.current, sizeof gPackage.current);
  gPackage.current.name[kEntryNameSize - 1] = 0;  // a name always ends inside its field
  return read;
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

  SeekFile(gPackage.archive, h.directoryOffset);
  gPackage.directory = CreateTempFile();
  if (!gPackage.directory) return FailOpen();

  void* buffer = AllocateBlock(kCopyPiece, true);
  if (buffer) {
    uint32_t left = h.entryCount * uint32_t(sizeof(DirectoryRecord));
    while (left) {
      uint32_t piece = left < kCopyPiece ? left : kCopyPiece;
      if (!ReadFromFile(gPackage.archive, buffer, piece) || !WriteToFile(gPackage.directory, buffer, piece)) {
        FreeBlock(buffer);
        return FailOpen();
      }
      left -= piece;
    }
    FreeBlock(buffer);
  }
  if (!SeekFile(gPackage.archive, h.directoryOffset)) return FailOpen();
  return true;
}

bool RewindDirectory() {
  gPackage.cursor = 0;
  return gPackage.directory && SeekFile(gPackage.directory, 0);
}

bool NextRecord() {
  if (gPackage.cursor >= gPackage.header.entryCount || !gPackage.directory) return false;
  ++gPackage.cursor;
  return ReadRecordHere();
}

bool ReadRecord(uint32_t index) {
  if (gPackage.header.version == kArchiveVersionSingle) return index == 0;  // current is its one record
  if (index >= gPackage.header.entryCount || !gPackage.directory) return false;
  if (!SeekFile(gPackage.directory, index * uint32_t(sizeof(DirectoryRecord)))) return false;
  gPackage.cursor = index + 1;
  return ReadRecordHere();
}

uint32_t FindEntry(const char* name) {
  if (!gPackage.directory || !SeekFile(gPackage.directory, 0)) return 0;
  for (uint32_t i = 0; i < gPackage.header.entryCount; ++i) {
    if (!ReadRecordHere()) return 0;
    if (CompareNoCase(gPackage.current.name, name) == 0) return gPackage.current.dataOffset;
  }
  return 0;
}

bool ClosePackage() {
  StopBlockPipeline();
  CloseFile(gPackage.directory);
  CloseFile(gPackage.archive);
  ForgetExtraction();
  return true;
}
