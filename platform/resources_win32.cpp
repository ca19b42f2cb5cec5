#include <windows.h>

#include "platform/resources.h"
#include "platform/windows_state.h"

const void* FindBinaryResource(int id, uint32_t* size) {
  *size = 0;
  HRSRC found = FindResourceA(gInstance, MAKEINTRESOURCEA(id), "BINARY");
  if (!found) return nullptr;
  HGLOBAL loaded = LoadResource(gInstance, found);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (data) *size = SizeofResource(gInstance, found);
  return data;
}
