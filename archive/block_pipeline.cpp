#include "archive/block_pipeline.h"

#include <atomic>
#include <cstring>

#include "archive/format.h"
#include "archive/inflate_block.h"
#include "archive/package_reader.h"
#include "platform/copy_account.h"
#include "platform/file_access.h"
#include "platform/memory_blocks.h"
#include "platform/worker_thread.h"

namespace {
// Blocks in flight: the worker fills one while the extraction writes another; four 1 MiB buffers keep
// the memory of a 32-bit program flat whatever the package's size.
constexpr uint32_t kSlots = 4;

struct Slot {
  uint32_t record;
  DecodedBlock block;
  unsigned char* buffer;
};

struct Pipeline {
  WorkerTask task;
  WorkerHandle worker;
  CountHandle free;    // slots the worker may fill
  CountHandle filled;  // slots the extraction may take
  Slot slots[kSlots];
  uint32_t taken;                 // slots taken by the extraction (its thread only)
  bool holding;                   // the extraction holds the slot it took last
  bool ended;                     // the extraction has taken the worker's word that it ended
  std::atomic<uint32_t> filledCount;
  std::atomic<bool> stop;         // the extraction wants the worker to end
} gPipeline;

void Decode(void*) {
  Pipeline& p = gPipeline;
  const ArchiveHeader& header = gPackage.header;
  uint32_t filled = 0;
  for (uint32_t record = 0; record < header.entryCount && !p.stop; ++record) {
    DirectoryRecord entry;
    memcpy(&entry, gPackage.data + header.directoryOffset + record * sizeof entry, sizeof entry);
    uint32_t offset = entry.dataOffset;
    for (uint32_t b = 0; offset && b < entry.blockCount; ++b) {
      TakeCount(p.free);
      if (p.stop) break;
      Slot& slot = p.slots[filled % kSlots];
      slot.record = record;
      {
        PhaseTimer timing(kInflatePhase);  // the worker's own phase: nobody else adds to it meanwhile
        slot.block = DecodeBlock(offset, slot.buffer);
      }
      offset = slot.block.next;
      p.filledCount.store(++filled);
      AddCount(p.filled);
      // Nothing after a refused block is decoded: the copy stops there.
      if (slot.block.fault != BlockFault::None) {
        record = header.entryCount;
        break;
      }
    }
  }
  AddCount(p.filled);  // its last word: wakes an extraction waiting for a block that will not come
}

bool Running() { return gPipeline.worker != nullptr; }
}  // namespace

DecodedBlock DecodeBlock(uint32_t offset, unsigned char* out) {
  DecodedBlock decoded = {nullptr, 0, 0, BlockFault::PastEnd};
  const uint32_t size = gPackage.size;
  BlockHeader block;
  if (offset > size || size - offset < sizeof block) return decoded;
  memcpy(&block, gPackage.data + offset, sizeof block);
  if (block.id != kBlockId) {
    decoded.fault = BlockFault::BadId;
    return decoded;
  }
  // Refused before anything is read: a block must fit the buffers, and a stored block is its own data.
  if (block.compressedLength > kBlockSize || block.uncompressedLength > kBlockSize ||
      (block.method == kMethodStored && block.compressedLength != block.uncompressedLength)) {
    decoded.fault = BlockFault::BadSize;
    return decoded;
  }
  const uint32_t at = offset + sizeof block;
  if (size - at < block.compressedLength) return decoded;
  const unsigned char* input = gPackage.data + at;
  decoded.next = at + block.compressedLength;
  decoded.length = block.uncompressedLength;
  decoded.data = input;
  decoded.fault = BlockFault::None;
  if (block.method == kMethodZlib) {
    uint32_t produced = 0;
    if (!InflateBlock(out, kBlockSize, input, block.compressedLength, &produced) ||
        produced != block.uncompressedLength)
      decoded.fault = BlockFault::BadStream;
    decoded.data = out;
  } else if (block.method != kMethodStored) {
    decoded.fault = BlockFault::UnknownMethod;
  }
  return decoded;
}

void ShowBlockFault(BlockFault fault) {
  switch (fault) {
    case BlockFault::BadId: ShowMessage("Bad compressed block ID found in the compressed file library."); break;
    case BlockFault::BadSize: ShowMessage("Bad compressed block size found in the compressed file library."); break;
    case BlockFault::BadStream:
      ShowMessage("Bad LZW compression information found in the compressed file library.");
      break;
    case BlockFault::UnknownMethod:
      ShowMessage("Unknown compression method use in the compressed file library.");
      break;
    case BlockFault::None:
    case BlockFault::PastEnd: break;
  }
}

bool StartBlockPipeline() {
  StopBlockPipeline();
  Pipeline& p = gPipeline;
  if (!gPackage.data || gPackage.header.version != kArchiveVersionDirectory) return false;
  p.taken = 0;
  p.holding = false;
  p.ended = false;
  p.filledCount = 0;
  p.stop = false;
  bool ready = true;
  for (Slot& slot : p.slots) {
    slot.buffer = ready ? static_cast<unsigned char*>(AllocateBlock(kBlockSize, true)) : nullptr;
    ready = ready && slot.buffer;
  }
  p.free = ready ? MakeCount(kSlots, kSlots) : nullptr;
  p.filled = p.free ? MakeCount(0, kSlots + 1) : nullptr;
  p.task = WorkerTask{Decode, nullptr};
  p.worker = p.filled ? StartWorker(&p.task) : nullptr;
  if (!p.worker) StopBlockPipeline();
  return Running();
}

bool TakePipelinedBlock(uint32_t record, DecodedBlock* block) {
  Pipeline& p = gPipeline;
  if (!Running()) return false;
  ReleasePipelinedBlock();
  // Each count taken from `filled` is one slot filled, or, once, the worker's word that it has ended.
  while (!p.ended) {
    TakeCount(p.filled);
    if (p.taken == p.filledCount.load()) {
      p.ended = true;
      break;
    }
    const Slot& slot = p.slots[p.taken % kSlots];
    ++p.taken;
    p.holding = true;
    const uint32_t slotRecord = slot.record;  // the slot is the worker's again once released
    if (slotRecord == record) {
      *block = slot.block;
      return true;
    }
    ReleasePipelinedBlock();
    if (slotRecord > record) break;  // past this record: it has nothing more here
  }
  // The worker has nothing for this record: the extraction goes on alone.
  StopBlockPipeline();
  return false;
}

void ReleasePipelinedBlock() {
  Pipeline& p = gPipeline;
  if (!p.holding) return;
  p.holding = false;
  AddCount(p.free);
}

void StopBlockPipeline() {
  Pipeline& p = gPipeline;
  if (p.worker) {
    p.stop = true;
    for (uint32_t i = 0; i < kSlots; ++i) AddCount(p.free);  // wakes a worker waiting for a slot
    JoinWorker(p.worker);
    p.worker = nullptr;
  }
  FreeCount(p.free);
  FreeCount(p.filled);
  p.free = p.filled = nullptr;
  for (Slot& slot : p.slots) slot.buffer = static_cast<unsigned char*>(FreeBlock(slot.buffer));
  p.holding = false;
}
