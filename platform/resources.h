// The program's own resources of type "BINARY" (the package archive, its digest, the licence text).
// Win32: FindResourceA/LoadResource/LockResource on the program's module. Host: a table that tests fill.
#pragma once
#include <cstdint>

#include "base/ids.h"  // IDR_PACKAGE, IDR_DIGEST, IDR_LICENCE

// Address and size of a BINARY resource; null (and size 0) when there is none.
const void* FindBinaryResource(int id, uint32_t* size);

// Host only: makes bytes available as a BINARY resource (null removes it).
void SetHostResource(int id, const void* data, uint32_t size);
