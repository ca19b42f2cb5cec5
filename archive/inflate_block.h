// Inflates one compressed block of the package: a zlib stream (header, deflate data, Adler-32) into a
// buffer. The one place that knows which inflater the programs use (libdeflate's).
#pragma once
#include <cstdint>

// True when the stream is whole, fits in outCapacity bytes and its check sum matches; *produced then
// holds the number of bytes written to out.
bool InflateBlock(unsigned char* out, uint32_t outCapacity, const unsigned char* in, uint32_t inLength,
                  uint32_t* produced);
