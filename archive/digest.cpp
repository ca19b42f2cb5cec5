#include <cstring>

#include "archive/md5.h"
#include "platform/resources.h"

bool VerifyPackageDigest(const void* data, uint32_t length, int digestResourceId) {
  Md5Context context;
  uint8_t digest[16];
  Md5Start(&context);
  Md5Add(&context, data, length);
  Md5Finish(&context, digest);

  uint32_t storedSize = 0;
  const void* stored = FindBinaryResource(digestResourceId, &storedSize);
  // A missing or short digest resource cannot vouch for the package.
  return stored && storedSize >= 16 && memcmp(digest, stored, 16) == 0;
}
