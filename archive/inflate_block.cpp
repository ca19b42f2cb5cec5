#include "archive/inflate_block.h"

#include <libdeflate.h>

namespace {
// One decompressor serves the whole run (it holds only tables); it is made on first use and lives as
// long as the program.
libdeflate_decompressor* gInflater;
}  // namespace

bool InflateBlock(unsigned char* out, uint32_t outCapacity, const unsigned char* in, uint32_t inLength,
                  uint32_t* produced) {
  *produced = 0;
  if (!gInflater) gInflater = libdeflate_alloc_decompressor();
  if (!gInflater) return false;
  size_t written = 0;
  if (libdeflate_zlib_decompress(gInflater, in, inLength, out, outCapacity, &written) != LIBDEFLATE_SUCCESS)
    return false;
  *produced = uint32_t(written);
  return true;
}
