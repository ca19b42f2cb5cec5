// The blocks of the open package, decoded: checked, and inflated where they are compressed. While a
// package is copied whole, a worker decodes its blocks in directory order a few blocks ahead of the
// extraction, which writes them in the same order, so that inflating one block overlaps writing the
// last; the extraction decodes a block itself when no worker runs.
#pragma once
#include <cstdint>

// What a block turned out to be.
enum class BlockFault : uint8_t { None, PastEnd, BadId, BadSize, BadStream, UnknownMethod };

// A decoded block: its bytes (in the package for a stored block, in the buffer for an inflated one), the
// offset of the block after it, and what was wrong with it.
struct DecodedBlock {
  const unsigned char* data;
  uint32_t length;
  uint32_t next;
  BlockFault fault;
};

// Decodes the block whose header lies at offset in the open package into out (kBlockSize bytes).
DecodedBlock DecodeBlock(uint32_t offset, unsigned char* out);
// The message of a fault; a block past the package's end fails quietly, as a short read of the memory
// file does.
void ShowBlockFault(BlockFault fault);

// Starts the worker over the open package's directory; false when none runs (blocks are then decoded
// by their reader). The package reader stops it when the package is closed.
bool StartBlockPipeline();
// The next block of directory record `record` (counted from 0) from the worker, which is let go of
// with ReleasePipelinedBlock once written. Blocks of records passed over (a kept file, an entry
// refused before its data) are dropped on the way. False when no worker runs or it has no more blocks:
// the caller then decodes itself.
bool TakePipelinedBlock(uint32_t record, DecodedBlock* block);
void ReleasePipelinedBlock();
void StopBlockPipeline();
