/*
 * Finds a BINARY resource in gInstance's module and returns its locked bytes and their size.
 */
#include <windows.h>

#include "platform/process_state.h"
#include "platform/resources.h"

const void* FindBinaryResource(int id, uint32_t* size) {
  *size = 0;
  HRSRC found = FindResourceA(gInstance, MAKEINTRESOURCEA(id), "BINARY");
  if (!found) return nullptr;
  HGLOBAL loaded = LoadResource(gInstance, found);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  // The size is set only once the bytes are locked, so any failed step leaves it 0.
  if (data) *size = SizeofResource(gInstance, found);
  return data;
}
