// The memory block registry (its full-table message still calls it GENERAL). Every heap block of the
// program's own code is taken with AllocateBlock and given back with FreeBlock; the registry counts every
// byte handed out, reports an exhausted heap with the request and the running total, and tracks up to
// gcMemoryBlocks live blocks.
#pragma once
#include <cstdint>

constexpr int gcMemoryBlocks = 256;

// A fixed, zero-filled block of size bytes, or null (with a message) when the heap refuses.
void* AllocateBlock(int32_t size, bool track);
// Releases a block (null does nothing) and always returns null, to be written back over the pointer.
void* FreeBlock(void* block);

// Bytes handed out since the start of the process (never decreased).
int32_t BytesAllocated();
