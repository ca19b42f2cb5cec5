// Back end of the memory block registry: the system heap (GlobalAlloc on Windows, calloc on the host).
#pragma once
#include <cstdint>

void* SystemAllocateZeroed(uint32_t size);
void SystemFreeBlock(void* block);
