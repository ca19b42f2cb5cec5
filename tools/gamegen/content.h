// Byte generators for the sample game's data files. Every generator is a pure function of its kind, seed
// and target size, built on integer arithmetic only, so the same bytes come out on every machine.
#pragma once
#include <cstddef>
#include <cstdint>

enum ContentKind {
  kEmpty,       // nothing at all
  kMusic,       // ID3 tag and a stream of MPEG frames with noise payloads: incompressible
  kTexture,     // texture header and block-compressed-looking noise: incompressible
  kSound,       // RIFF WAVE, 16-bit mono PCM of tones and noise: barely compressible
  kFilters,     // listener filter sections (text)
  kSettings,    // ini-style settings (text)
  kScript,      // event and AI script source (text)
  kLayout,      // interface layout description (text)
  kStrings,     // string table (text)
  kForeignStrings,  // string table in a made-up language (text)
  kParticles,   // particle emitter definitions (text)
  kTemplate,    // gallery template (text)
  kShader,      // shader source (text)
  kProse,       // plain notes: credits, read-me, level list (text)
  kTerrain,     // level terrain layers: smooth heights, tile runs, sparse objects (binary)
  kNavigation,  // navigation graph records (binary table)
  kModel,       // mesh vertices and indices (binary)
  kSkeleton,    // bones and animation keys (binary)
  kFont,        // glyph table and coverage bitmaps (binary)
  kTable,       // fixed-size records (binary table)
  kLighting,    // light probe grid (binary)
};

// A caller-owned output buffer; the generators never write past capacity.
struct ByteBuffer {
  unsigned char* data;
  size_t size;
  size_t capacity;
};

// Fills out with about size bytes of the kind (exactly size for binary and noise kinds; text kinds stop at
// the end of the line that reaches size). False when the buffer is too small.
bool MakeContent(ContentKind kind, uint64_t seed, size_t size, ByteBuffer* out);

// splitmix64: a fixed, portable generator.
struct Random {
  uint64_t state;
};
uint64_t NextRandom(Random* random);
uint32_t RandomBelow(Random* random, uint32_t bound);
// FNV-1a over a text, used to derive per-file seeds from names.
uint64_t HashText(const char* text, uint64_t basis);
