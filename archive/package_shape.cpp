/*
 * Checks that a package archive held in memory can be walked without reading past its end, and
 * notes the longest entry name. CheckPackageShape validates the header and picks the single-record
 * or directory layout. It then hands each record's offset to RecordFits, which copies the record
 * and lets BlocksFit follow its chain of block headers.
 */
#include "archive/package_shape.h"

#include <cstring>

#include "archive/format.h"

namespace {
// The blocks of one record lie inside the archive, header and data, one after another.
bool BlocksFit(const unsigned char* bytes, uint32_t size, const DirectoryRecord& record) {
  if (record.dataOffset == 0) return true;  // no entry: the reader says so when it is asked for
  uint64_t at = record.dataOffset;
  for (uint32_t left = record.blockCount; left; --left) {
    // Offsets are summed in 64 bits, so a large compressedLength cannot wrap. Example: dataOffset
    // 100, one block of 50 compressed bytes, size 150: the header ends at 116, but the block ends
    // at 166, so the check fails.
    if (at + sizeof(BlockHeader) > size) return false;
    BlockHeader block;
    memcpy(&block, bytes + at, sizeof block);
    at += sizeof block + uint64_t(block.compressedLength);
    if (at > size) return false;
  }
  return true;
}

bool RecordFits(const unsigned char* bytes, uint32_t size, uint64_t at, PackageShape* shape) {
  DirectoryRecord record;
  memcpy(&record, bytes + at, sizeof record);
  if (!BlocksFit(bytes, size, record)) return false;
  uint32_t length = 0;
  while (length < kEntryNameSize - 1 && record.name[length]) ++length;
  if (shape && length > shape->longestName) shape->longestName = length;
  return true;
}
}  // namespace

bool CheckPackageShape(const void* data, uint32_t size, PackageShape* shape) {
  if (shape) *shape = PackageShape{};
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  if (!bytes || size < sizeof(ArchiveHeader)) return false;
  ArchiveHeader header;
  memcpy(&header, bytes, sizeof header);
  if (header.version == kArchiveVersionSingle) {
    if (size - sizeof header < sizeof(DirectoryRecord)) return false;
    return RecordFits(bytes, size, sizeof header, shape);
  }
  if (header.version != kArchiveVersionDirectory) return false;
  if (header.directoryOffset < sizeof header || header.directoryOffset > size) return false;
  if (header.entryCount > (size - header.directoryOffset) / sizeof(DirectoryRecord)) return false;
  for (uint32_t i = 0; i < header.entryCount; ++i)
    if (!RecordFits(bytes, size, header.directoryOffset + uint64_t(i) * sizeof(DirectoryRecord), shape))
      return false;
  return true;
}
