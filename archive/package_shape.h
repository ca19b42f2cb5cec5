// The package's shape, checked in memory before anything is written: the header, every directory record
// and every block header and block lie inside the archive, so no read of the install run can run short.
// The digest says the package is the one that was built; the shape says the reader can walk all of it.
#pragma once
#include <cstdint>

struct PackageShape {
  uint32_t longestName;  // characters of the longest entry name
};

// True when the archive of size bytes at data can be walked to its last block; shape may be null.
bool CheckPackageShape(const void* data, uint32_t size, PackageShape* shape);
