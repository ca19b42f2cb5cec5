/*
 * The host heap over calloc, with a countdown in the host record that lets a test make one chosen
 * allocation fail.
 */
#include <cstdlib>

#include "platform/heap.h"
#include "platform/host_record.h"

void* SystemAllocateZeroed(uint32_t size) {
  // A countdown of -1 never fails. With N, N calls succeed and the next returns null, after which
  // the countdown is back at -1. For example, with 2, calls one and two succeed, call three fails,
  // and later calls succeed.
  int& countdown = Host().failAllocationsAfter;
  if (countdown == 0) {
    countdown = -1;
    return nullptr;
  }
  if (countdown > 0) --countdown;
  // A zero size asks for one byte, so that a zero-size request that succeeds does not come back as
  // null, which AllocateBlock would report as a failure.
  return calloc(1, size ? size : 1);
}

void SystemFreeBlock(void* block) { free(block); }
