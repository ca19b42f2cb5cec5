// CRC-32 for zlib's inflate. The package holds zlib streams, whose check is Adler-32; inflate names
// crc32 only for gzip streams. This bitwise form replaces zlib's own, whose tables would add 8 KB to
// every setup program. The programs link this file ahead of zlib (cmake/windows.cmake).
#include <zlib.h>

uLong crc32(uLong crc, const Bytef* bytes, uInt length) {
  if (!bytes) return 0;
  crc = ~crc & 0xFFFFFFFFul;
  while (length--) {
    crc ^= *bytes++;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320ul & (0ul - (crc & 1)));
  }
  return ~crc & 0xFFFFFFFFul;
}
