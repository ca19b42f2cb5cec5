/*
 * Hands out zero-filled blocks from the system heap and keeps a running count of the bytes handed
 * out. Blocks asked for with track are also entered in a fixed table of gcMemoryBlocks places, and
 * FreeBlock clears a block's place before handing it back to the heap.
 */
#include "platform/general.h"

#include "platform/file_access.h"
#include "platform/heap.h"
#include "platform/text.h"

namespace {
void* gBlocks[gcMemoryBlocks];
int32_t gBytesAllocated;
}  // namespace

int32_t BytesAllocated() { return gBytesAllocated; }

void* AllocateBlock(int32_t size, bool track) {
  // A negative size never reaches the heap and is reported like a failed allocation. The message
  // gives kilobytes by shifting right by 10, so 3,000,000 bytes shows as 2929 k.
  void* block = size >= 0 ? SystemAllocateZeroed(uint32_t(size)) : nullptr;
  if (!block) {
    FormatText(gMessageBuffer, sizeof gMessageBuffer,
               "Unable to allocate the required amount of memory (%d bytes).\r\n\r\nThere has been %d k allocated so far.",
               size, gBytesAllocated >> 10);
    ShowMessage(gMessageBuffer);
    return nullptr;
  }
  if (track) {
    // The block takes the first free place. When the table is full, this is reported, but the
    // block is still returned, only untracked.
    int slot = 0;
    while (slot < gcMemoryBlocks && gBlocks[slot]) ++slot;
    if (slot < gcMemoryBlocks) gBlocks[slot] = block;
    else ShowMessage("You need to increase the gcMemoryBlocks constant in GENERAL");
  }
  // Wraps like the 32-bit counter it is; atomic, as start-up's DirectX query allocates on its own thread.
  __atomic_fetch_add(reinterpret_cast<uint32_t*>(&gBytesAllocated), uint32_t(size), __ATOMIC_RELAXED);
  return block;
}

// Returns null so that a caller can write p = FreeBlock(p). Untracked blocks find no place and are
// freed all the same. gBytesAllocated is never lowered here.
void* FreeBlock(void* block) {
  if (!block) return nullptr;
  for (void*& slot : gBlocks) {
    if (slot == block) {
      slot = nullptr;
      break;
    }
  }
  SystemFreeBlock(block);
  return nullptr;
}
