// The package archive format, shared by the installer's reader and the packer so that the two can never
// disagree. All integers are unsigned 32-bit little-endian; offsets count from the archive's first byte.
//
//   archive header (16) | entry data, in directory order, no gaps | directory (entry count x 288)
//
// Each entry's data is its blocks back to back: a 16-byte block header, then the block's data.
#pragma once
#include <cstdint>
#include <cstddef>
#include <cstring>

constexpr uint32_t kArchiveMagic = 0x11111111;
constexpr uint32_t kRecordMagic = 0x22222222;
constexpr uint32_t kBlockId = 0x33333333;
constexpr uint32_t kArchiveVersionDirectory = 1;   // directory at the end
constexpr uint32_t kArchiveVersionSingle = 3;      // one record right after the header
constexpr uint32_t kBlockSize = 1048576;           // uncompressed bytes per block, and the buffers' size
constexpr uint32_t kMethodStored = 0;
constexpr uint32_t kMethodZlib = 2;
constexpr uint32_t kEntryNameSize = 260;           // NUL included: names hold at most 259 characters
// The largest package (in bytes, exclusive) that a setup program can carry. The program is a 32-bit
// image that the system maps whole, package included, into 2 GiB of address space, from its base at
// 4 MiB up to where the system's own libraries lie; 1.5 GiB leaves them, the heap and the stacks room.
// The 32-bit offsets of the format would allow 4 GiB.
constexpr uint32_t kPackageSizeLimit = 1536u << 20;

struct ArchiveHeader {
  uint32_t magic;
  uint32_t version;
  uint32_t entryCount;
  uint32_t directoryOffset;
};

struct DirectoryRecord {
  uint32_t magic;
  char name[kEntryNameSize];
  uint32_t storedSize;   // sum over the blocks of 16 + compressed length
  uint32_t reserved;
  uint32_t blockCount;
  uint32_t dataOffset;   // offset of the first block header; 0 means no entry
  uint32_t timeLow;      // FILETIME (UTC), low half first
  uint32_t timeHigh;
};

struct BlockHeader {
  uint32_t id;
  uint32_t compressedLength;
  uint32_t uncompressedLength;
  uint32_t method;
};

static_assert(sizeof(ArchiveHeader) == 16, "archive header is 16 bytes");
static_assert(sizeof(DirectoryRecord) == 288, "directory record is 288 bytes");
static_assert(sizeof(BlockHeader) == 16, "block header is 16 bytes");
static_assert(offsetof(DirectoryRecord, storedSize) == 264, "record layout");
static_assert(offsetof(DirectoryRecord, timeLow) == 280, "record layout");

// The structures are read and written as their bytes: the format is little-endian, as are the machines
// that build and run it.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "little-endian machines only");

inline uint64_t RecordTime(const DirectoryRecord& r) { return (uint64_t(r.timeHigh) << 32) | r.timeLow; }

// Skip list of the install run: files that already exist in these folders are never overwritten.
extern const char* const kProtectedFolders[3];
