// MD5 (RFC 1321): the digest that guards the package archive.
#pragma once
#include <cstdint>

struct Md5Context {
  uint32_t bits[2];     // bits processed, low word first
  uint32_t state[4];    // chaining words
  uint8_t buffer[64];   // the block being filled
};

void Md5Start(Md5Context* context);
void Md5Add(Md5Context* context, const void* data, uint32_t length);
void Md5Finish(Md5Context* context, uint8_t digest[16]);

// Checks the package archive's bytes against the 16-byte digest resource; a missing or short digest
// resource is a mismatch.
bool VerifyPackageDigest(const void* data, uint32_t length, int digestResourceId);
