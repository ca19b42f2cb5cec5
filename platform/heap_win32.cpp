/*
 * The Windows heap: fixed, zero-filled GlobalAlloc blocks, freed with GlobalFree.
 */
#include <windows.h>

#include "platform/heap.h"

void* SystemAllocateZeroed(uint32_t size) { return GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, size); }
void SystemFreeBlock(void* block) { GlobalFree(block); }
