/*
 * Loads a package from either a bare archive file or a Windows setup program that carries the
 * archive as resource BINARY 121. The whole file is read into memory, and TakePackageBytes records
 * where the archive lies in it as an offset and size. For a program, it also keeps the first 16
 * bytes of the digest resource when that resource holds at least 16. LoadPackageFile chains the
 * two steps.
 */
#include "tools/zpack/package_file.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "platform/resources.h"
#include "tools/zpack/pe_resources.h"

bool ReadWholeFile(const char* name, std::vector<uint8_t>* bytes, std::string* error) {
  // bytes is cleared first, so a failed read leaves no stale content; the file is appended in 64
  // KiB pieces.
  bytes->clear();
  FILE* in = fopen(name, "rb");
  if (!in) {
    *error = std::string("cannot open ") + name + ": " + strerror(errno);
    return false;
  }
  uint8_t buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, in)) > 0) bytes->insert(bytes->end(), buffer, buffer + n);
  bool ok = !ferror(in);
  fclose(in);
  if (!ok) *error = std::string("cannot read ") + name;
  return ok;
}

bool TakePackageBytes(const char* name, std::vector<uint8_t> bytes, PackageFile* package, std::string* error) {
  *package = PackageFile{};
  package->bytes = std::move(bytes);
  // A bare archive is the whole file, starting at offset 0.
  size_t offset = 0, length = package->bytes.size();
  if (LooksLikeProgram(package->bytes.data(), package->bytes.size())) {
    package->fromProgram = true;
    std::string why;
    ResourceResult found = FindBinaryResourceInProgram(package->bytes.data(), package->bytes.size(),
                                                       IDR_PACKAGE, &offset, &length, &why);
    if (found != ResourceResult::Found) {
      *error = std::string(name) + ": " +
               (found == ResourceResult::Missing ? "a Windows program without a package (no resource BINARY 121)" : why);
      return false;
    }
    size_t digestOffset, digestLength;
    // A missing or shorter digest resource leaves hasDigest false, which verification then reports
    // as a problem.
    if (FindBinaryResourceInProgram(package->bytes.data(), package->bytes.size(), IDR_DIGEST, &digestOffset,
                                    &digestLength, &why) == ResourceResult::Found &&
        digestLength >= 16) {
      package->hasDigest = true;
      memcpy(package->digest, package->bytes.data() + digestOffset, 16);
    }
  }
  // size is 32-bit, so an archive of 2^32 bytes or more is refused before it could be truncated.
  if (length >= (uint64_t(1) << 32)) {
    *error = std::string(name) + ": 4 GiB or larger, too large for a package archive";
    return false;
  }
  package->offset = offset;
  package->size = uint32_t(length);
  return true;
}

bool LoadPackageFile(const char* name, PackageFile* package, std::string* error) {
  std::vector<uint8_t> bytes;
  return ReadWholeFile(name, &bytes, error) && TakePackageBytes(name, std::move(bytes), package, error);
}
