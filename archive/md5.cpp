/*
 * Computes MD5 digests piece by piece: Md5Start sets the chaining words and clears the bit count,
 * Md5Add feeds bytes of any length, and Md5Finish pads the message, appends its bit length and
 * writes the digest. Md5Add runs Transform straight on whole 64-byte blocks of the caller's input
 * and keeps only a partial tail in the context's buffer. The context is the only state, so a
 * context must be started before its first Add and finished once.
 */
#include "archive/md5.h"

#include <cstring>

namespace {
// Callers pass only shift counts from 4 to 23; a count of 0 would shift right by 32, which C++
// leaves undefined.
inline uint32_t Rotate(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// One step adds the round function, the message word and the step constant into a, rotates it,
// then adds b. The four variables are passed in rotated order from step to step, so each one is
// the target every fourth step.
#define MD5_STEP(f, a, b, c, d, x, t, s) \
  a += f(b, c, d) + (x) + (t);           \
  a = Rotate(a, s) + b;
#define MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
#define MD5_G(x, y, z) (((x) & (z)) + ((y) & ~(z)))  // the two halves never share a bit: + is |, shorter chain
#define MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))

// Transforms one 64-byte block.
inline uint32_t Word(const uint8_t* block, int k) {
  uint32_t w;
  memcpy(&w, block + 4 * k, 4);  // one plain load on the little-endian machines the format targets
  return w;
}

void Transform(uint32_t state[4], const uint8_t* block) {
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

  // Four rounds of 16 steps, one per round function; the first round takes the message words in
  // order, the later three each in a fixed order of their own.
  MD5_STEP(MD5_F, a, b, c, d, Word(block, 0), 0xd76aa478, 7)
  MD5_STEP(MD5_F, d, a, b, c, Word(block, 1), 0xe8c7b756, 12)
  MD5_STEP(MD5_F, c, d, a, b, Word(block, 2), 0x242070db, 17)
  MD5_STEP(MD5_F, b, c, d, a, Word(block, 3), 0xc1bdceee, 22)
  MD5_STEP(MD5_F, a, b, c, d, Word(block, 4), 0xf57c0faf, 7)
  MD5_STEP(MD5_F, d, a, b, c, Word(block, 5), 0x4787c62a, 12)
  MD5_STEP(MD5_F, c, d, a, b, Word(block, 6), 0xa8304613, 17)
  MD5_STEP(MD5_F, b, c, d, a, Word(block, 7), 0xfd469501, 22)
  MD5_STEP(MD5_F, a, b, c, d, Word(block, 8), 0x698098d8, 7)
  MD5_STEP(MD5_F, d, a, b, c, Word(block, 9), 0x8b44f7af, 12)
  MD5_STEP(MD5_F, c, d, a, b, Word(block, 10), 0xffff5bb1, 17)
  MD5_STEP(MD5_F, b, c, d, a, Word(block, 11), 0x895cd7be, 22)
  MD5_STEP(MD5_F, a, b, c, d, Word(block, 12), 0x6b901122, 7)
  MD5_STEP(MD5_F, d, a, b, c, Word(block, 13), 0xfd987193, 12)
  MD5_STEP(MD5_F, c, d, a, b, Word(block, 14), 0xa679438e, 17)
  MD5_STEP(MD5_F, b, c, d, a, Word(block, 15), 0x49b40821, 22)

  MD5_STEP(MD5_G, a, b, c, d, Word(block, 1), 0xf61e2562, 5)
  MD5_STEP(MD5_G, d, a, b, c, Word(block, 6), 0xc040b340, 9)
  MD5_STEP(MD5_G, c, d, a, b, Word(block, 11), 0x265e5a51, 14)
  MD5_STEP(MD5_G, b, c, d, a, Word(block, 0), 0xe9b6c7aa, 20)
  MD5_STEP(MD5_G, a, b, c, d, Word(block, 5), 0xd62f105d, 5)
  MD5_STEP(MD5_G, d, a, b, c, Word(block, 10), 0x02441453, 9)
  MD5_STEP(MD5_G, c, d, a, b, Word(block, 15), 0xd8a1e681, 14)
  MD5_STEP(MD5_G, b, c, d, a, Word(block, 4), 0xe7d3fbc8, 20)
  MD5_STEP(MD5_G, a, b, c, d, Word(block, 9), 0x21e1cde6, 5)
  MD5_STEP(MD5_G, d, a, b, c, Word(block, 14), 0xc33707d6, 9)
  MD5_STEP(MD5_G, c, d, a, b, Word(block, 3), 0xf4d50d87, 14)
  MD5_STEP(MD5_G, b, c, d, a, Word(block, 8), 0x455a14ed, 20)
  MD5_STEP(MD5_G, a, b, c, d, Word(block, 13), 0xa9e3e905, 5)
  MD5_STEP(MD5_G, d, a, b, c, Word(block, 2), 0xfcefa3f8, 9)
  MD5_STEP(MD5_G, c, d, a, b, Word(block, 7), 0x676f02d9, 14)
  MD5_STEP(MD5_G, b, c, d, a, Word(block, 12), 0x8d2a4c8a, 20)

  MD5_STEP(MD5_H, a, b, c, d, Word(block, 5), 0xfffa3942, 4)
  MD5_STEP(MD5_H, d, a, b, c, Word(block, 8), 0x8771f681, 11)
  MD5_STEP(MD5_H, c, d, a, b, Word(block, 11), 0x6d9d6122, 16)
  MD5_STEP(MD5_H, b, c, d, a, Word(block, 14), 0xfde5380c, 23)
  MD5_STEP(MD5_H, a, b, c, d, Word(block, 1), 0xa4beea44, 4)
  MD5_STEP(MD5_H, d, a, b, c, Word(block, 4), 0x4bdecfa9, 11)
  MD5_STEP(MD5_H, c, d, a, b, Word(block, 7), 0xf6bb4b60, 16)
  MD5_STEP(MD5_H, b, c, d, a, Word(block, 10), 0xbebfbc70, 23)
  MD5_STEP(MD5_H, a, b, c, d, Word(block, 13), 0x289b7ec6, 4)
  MD5_STEP(MD5_H, d, a, b, c, Word(block, 0), 0xeaa127fa, 11)
  MD5_STEP(MD5_H, c, d, a, b, Word(block, 3), 0xd4ef3085, 16)
  MD5_STEP(MD5_H, b, c, d, a, Word(block, 6), 0x04881d05, 23)
  MD5_STEP(MD5_H, a, b, c, d, Word(block, 9), 0xd9d4d039, 4)
  MD5_STEP(MD5_H, d, a, b, c, Word(block, 12), 0xe6db99e5, 11)
  MD5_STEP(MD5_H, c, d, a, b, Word(block, 15), 0x1fa27cf8, 16)
  MD5_STEP(MD5_H, b, c, d, a, Word(block, 2), 0xc4ac5665, 23)

  MD5_STEP(MD5_I, a, b, c, d, Word(block, 0), 0xf4292244, 6)
  MD5_STEP(MD5_I, d, a, b, c, Word(block, 7), 0x432aff97, 10)
  MD5_STEP(MD5_I, c, d, a, b, Word(block, 14), 0xab9423a7, 15)
  MD5_STEP(MD5_I, b, c, d, a, Word(block, 5), 0xfc93a039, 21)
  MD5_STEP(MD5_I, a, b, c, d, Word(block, 12), 0x655b59c3, 6)
  MD5_STEP(MD5_I, d, a, b, c, Word(block, 3), 0x8f0ccc92, 10)
  MD5_STEP(MD5_I, c, d, a, b, Word(block, 10), 0xffeff47d, 15)
  MD5_STEP(MD5_I, b, c, d, a, Word(block, 1), 0x85845dd1, 21)
  MD5_STEP(MD5_I, a, b, c, d, Word(block, 8), 0x6fa87e4f, 6)
  MD5_STEP(MD5_I, d, a, b, c, Word(block, 15), 0xfe2ce6e0, 10)
  MD5_STEP(MD5_I, c, d, a, b, Word(block, 6), 0xa3014314, 15)
  MD5_STEP(MD5_I, b, c, d, a, Word(block, 13), 0x4e0811a1, 21)
  MD5_STEP(MD5_I, a, b, c, d, Word(block, 4), 0xf7537e82, 6)
  MD5_STEP(MD5_I, d, a, b, c, Word(block, 11), 0xbd3af235, 10)
  MD5_STEP(MD5_I, c, d, a, b, Word(block, 2), 0x2ad7d2bb, 15)
  MD5_STEP(MD5_I, b, c, d, a, Word(block, 9), 0xeb86d391, 21)

  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

// Transforms whole blocks straight from the input, in place.
void TransformBlocks(uint32_t state[4], const uint8_t* data, uint32_t blocks) {
  for (; blocks; --blocks, data += 64) Transform(state, data);
}
}  // namespace

void Md5Start(Md5Context* context) {
  // The bit count has to start at zero, because Md5Add derives how full the buffer is from it.
  context->bits[0] = context->bits[1] = 0;
  context->state[0] = 0x67452301;
  context->state[1] = 0xefcdab89;
  context->state[2] = 0x98badcfe;
  context->state[3] = 0x10325476;
}

void Md5Add(Md5Context* context, const void* data, uint32_t length) {
  const uint8_t* in = static_cast<const uint8_t*>(data);
  uint32_t used = (context->bits[0] >> 3) & 63;
  // The 64-bit count lives in two words. A wrap of the low word carries into the high one, and
  // length >> 29 adds the three bits that length << 3 shifted out, so one call can add up to 4 GiB
  // without losing count. The buffer fill was read before this update.
  uint32_t low = context->bits[0] + (length << 3);
  if (low < context->bits[0]) ++context->bits[1];
  context->bits[0] = low;
  context->bits[1] += length >> 29;

  if (used) {
    // Example: with 40 bytes waiting and 100 added, room is 24; those fill the buffer, which is
    // transformed, then one whole block comes from the input and the last 12 bytes are kept.
    uint32_t room = 64 - used;
    if (length < room) {
      memcpy(context->buffer + used, in, length);
      return;
    }
    memcpy(context->buffer + used, in, room);
    TransformBlocks(context->state, context->buffer, 1);
    in += room;
    length -= room;
  }
  TransformBlocks(context->state, in, length / 64);
  in += length & ~63u;
  // Copies the 0 to 63 leftover bytes to the buffer's start, which holds nothing pending at this
  // point on either path.
  memcpy(context->buffer, in, length & 63);
}

void Md5Finish(Md5Context* context, uint8_t digest[16]) {
  // The length is taken before padding, because the padding's own Md5Add calls raise the count.
  uint8_t lengthBytes[8];
  for (int i = 0; i < 8; ++i) lengthBytes[i] = uint8_t(context->bits[i / 4] >> (8 * (i % 4)));
  static const uint8_t kPadding[64] = {0x80};
  uint32_t used = (context->bits[0] >> 3) & 63;
  // Pads to 8 bytes short of a block boundary, leaving room for the length: with 3 bytes used, 53
  // padding bytes make 56; with 60 used, 60 make 120. The padding is one 0x80 byte followed by
  // zeros.
  Md5Add(context, kPadding, used < 56 ? 56 - used : 120 - used);
  Md5Add(context, lengthBytes, 8);
  // The digest is the four chaining words, each written low byte first.
  for (int i = 0; i < 16; ++i) digest[i] = uint8_t(context->state[i / 4] >> (8 * (i % 4)));
}
