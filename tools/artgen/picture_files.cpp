/*
 * Builds BMP and ICO files byte by byte in little-endian order inside the one static buffer gFile,
 * then writes that buffer out with Save. Each writer starts a fresh Bytes at offset 0. It emits a
 * file or icon header, then BITMAPINFOHEADERs from InfoHeader, then pixel rows from the bottom up,
 * reordering RGB into BGR and padding rows to 4 bytes. Bytes does no bounds check, so each writer
 * compares its computed size with kLargest before writing the pixels.
 */
#include "tools/artgen/picture_files.h"

#include <stdio.h>

namespace {

// Little-endian byte sink over a fixed buffer.
struct Bytes {
  uint8_t* data;
  size_t size;
  void U8(unsigned v) { data[size++] = uint8_t(v); }
  void U16(unsigned v) {
    U8(v & 0xFF);
    U8(v >> 8);
  }
  // Low half first, as little-endian requires.
  void U32(uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
};

// The largest file is the 8-bit picture: 14 bytes of file header, 40 of info header, a 1024-byte
// palette and 640 × 480 index bytes, plus 64 spare bytes.
const size_t kLargest = 14 + 40 + 1024 + 640 * 480 + 64;
uint8_t gFile[kLargest];

// Reports failure on open, a short write or a failed close, and prints the path.
bool Save(const char* path, const uint8_t* data, size_t size) {
  FILE* f = fopen(path, "wb");
  bool ok = f && fwrite(data, 1, size, f) == size;
  if (f && fclose(f) != 0) ok = false;
  if (!ok) fprintf(stderr, "artgen: cannot write %s\n", path);
  return ok;
}

// BITMAPINFOHEADER; height counts both halves of an icon image.
void InfoHeader(Bytes* out, int width, int height, int bits, uint32_t imageSize, uint32_t coloursUsed) {
  out->U32(40);
  out->U32(uint32_t(width));
  out->U32(uint32_t(height));
  out->U16(1);
  out->U16(unsigned(bits));
  out->U32(0);  // BI_RGB
  out->U32(imageSize);
  // Icon images leave the resolution at 0.
  out->U32(bits == 32 ? 0 : 2835);  // 72 dots per inch
  out->U32(bits == 32 ? 0 : 2835);
  out->U32(coloursUsed);
  out->U32(0);
}

// 14 bytes: "BM", the whole file size, a zero reserved word and the offset of the pixels.
void FileHeader(Bytes* out, uint32_t fileSize, uint32_t bitsOffset) {
  out->U8('B');
  out->U8('M');
  out->U32(fileSize);
  out->U32(0);
  out->U32(bitsOffset);
}

// Row bytes rounded up to a multiple of 4: 30 pixels at 24 bits is 90 bytes, stored as 92.
int Stride(int width, int bits) { return (width * bits / 8 + 3) & ~3; }

}  // namespace

bool WriteBitmap8(const char* path, int width, int height, const PaletteEntry palette[256], const uint8_t* indices) {
  int stride = Stride(width, 8);
  // For 640 × 480 the stride is 640, the offset 1078 and the image 307,200 bytes: 308,278 in all,
  // within kLargest.
  uint32_t bitsOffset = 14 + 40 + 256 * 4, imageSize = uint32_t(stride * height);
  if (bitsOffset + imageSize > kLargest) return false;
  Bytes out{gFile, 0};
  FileHeader(&out, bitsOffset + imageSize, bitsOffset);
  InfoHeader(&out, width, height, 8, imageSize, 256);
  for (int i = 0; i < 256; ++i) {
    out.U8(palette[i].b);
    out.U8(palette[i].g);
    out.U8(palette[i].r);
    out.U8(0);
  }
  // A positive height means the file stores its bottom row first.
  for (int row = height - 1; row >= 0; --row) {
    for (int x = 0; x < width; ++x) out.U8(indices[row * width + x]);
    for (int x = width; x < stride; ++x) out.U8(0);
  }
  return Save(path, gFile, out.size);
}

bool WriteBitmap24(const char* path, int width, int height, const uint8_t* rgb) {
  int stride = Stride(width, 24);
  uint32_t bitsOffset = 14 + 40, imageSize = uint32_t(stride * height);
  if (bitsOffset + imageSize > kLargest) return false;
  Bytes out{gFile, 0};
  FileHeader(&out, bitsOffset + imageSize, bitsOffset);
  InfoHeader(&out, width, height, 24, imageSize, 0);
  for (int row = height - 1; row >= 0; --row) {
    const uint8_t* p = rgb + row * width * 3;
    for (int x = 0; x < width; ++x) {
      out.U8(p[3 * x + 2]);
      out.U8(p[3 * x + 1]);
      out.U8(p[3 * x]);
    }
    for (int x = width * 3; x < stride; ++x) out.U8(0);
  }
  return Save(path, gFile, out.size);
}

bool WriteIcon(const char* path, const IconImage* images, int count) {
  Bytes out{gFile, 0};
  out.U16(0);
  out.U16(1);  // icon
  out.U16(unsigned(count));
  // Pixel data starts after the 6-byte header and one 16-byte entry per image: 38 for two images.
  uint32_t offset = 6 + 16 * uint32_t(count);
  for (int i = 0; i < count; ++i) {
    int size = images[i].size;
    // A 32-pixel image takes 40 + 4096 + 4 × 32 = 4264 bytes, and a 16-pixel one 40 + 1024 + 64 =
    // 1128.
    uint32_t bytes = 40 + uint32_t(size * size * 4 + Stride(size, 1) * size);
    // A side of 256 or more is written as 0.
    out.U8(size >= 256 ? 0 : unsigned(size));
    out.U8(size >= 256 ? 0 : unsigned(size));
    out.U8(0);  // no colour table
    out.U8(0);
    out.U16(1);
    out.U16(32);
    out.U32(bytes);
    out.U32(offset);
    offset += bytes;
  }
  // Checked after the directory but before any pixels go into the buffer.
  if (offset > kLargest) return false;
  for (int i = 0; i < count; ++i) {
    int size = images[i].size;
    const uint8_t* rgba = images[i].rgba;
    int maskStride = Stride(size, 1);
    // The height counts the colour image and the AND mask together.
    InfoHeader(&out, size, 2 * size, 32, uint32_t(size * size * 4 + maskStride * size), 0);
    for (int row = size - 1; row >= 0; --row)
      for (int x = 0; x < size; ++x) {
        const uint8_t* p = rgba + (row * size + x) * 4;
        out.U8(p[2]);
        out.U8(p[1]);
        out.U8(p[0]);
        out.U8(p[3]);
      }
    // The AND mask marks the fully transparent pixels, for systems that ignore the alpha channel.
    for (int row = size - 1; row >= 0; --row)
      for (int byte = 0; byte < maskStride; ++byte) {
        unsigned bits = 0;
        for (int bit = 0; bit < 8; ++bit) {
          int x = byte * 8 + bit;
          // The most significant bit comes first; padding columns past the width are also marked.
          if (x >= size || rgba[(row * size + x) * 4 + 3] == 0) bits |= 0x80u >> bit;
        }
        out.U8(bits);
      }
  }
  return Save(path, gFile, out.size);
}
