/*
 * Turns a bitmap resource's bytes into an ImageRecord. The header is checked, then the header,
 * colour table and rows are copied into one block. An 8-bit picture of at most 256 colours is
 * widened into a second, 24-bit block. MakeGreyImage and RevealRows act only on 24-bit records,
 * and RevealRows also needs two records of equal size, so one can be greyed and its rows later
 * copied back from the other. FreeImage releases both blocks.
 */
#include "platform/bitmap_image.h"

#include <cstring>

#include "platform/memory_blocks.h"

namespace {
constexpr uint32_t kHeaderBytes = sizeof(BitmapInfoHeader);
// AllocateBlock takes an int32_t size, so no block may be larger than this.
constexpr int64_t kLargestBlock = 0x7FFFFFFF;

// Bytes in a 24-bit row, rounded up to a multiple of 4. Example: width 10 gives 30 + 3 = 33,
// masked down to 32.
int32_t Stride24(int32_t width) { return int32_t((int64_t(width) * 3 + 3) & ~int64_t(3)); }

// Widens a picture of up to 256 colours to 24 bits per pixel in a second block: each pixel's byte picks
// its colour table entry, whose blue, green and red bytes are written in that order.
bool ExpandTo24Bits(ImageRecord* image) {
  const int32_t stride = Stride24(image->width);
  if (int64_t(stride) * image->height > kLargestBlock) return false;
  uint8_t* rows = static_cast<uint8_t*>(AllocateBlock(stride * image->height, false));
  if (!rows) return false;
  for (int32_t r = 0; r < image->height; ++r) {
    const uint8_t* from = image->pixels + int64_t(r) * image->stride;
    uint8_t* to = rows + int64_t(r) * stride;
    for (int32_t c = 0; c < image->width; ++c, to += 3) {
      const int32_t index = from[c];
      if (index >= image->colourCount) continue;  // no such entry: the pixel stays black
      const uint8_t* entry = image->colourTable + 4 * index;
      to[0] = entry[0];
      to[1] = entry[1];
      to[2] = entry[2];
    }
  }
  // The main block is still owned through header. Only the pixel rows move to the second block.
  // bitCount is rewritten so that the header describes the new rows.
  image->expandedRows = rows;
  image->pixels = rows;
  image->stride = stride;
  image->header->bitCount = 24;
  return true;
}
}  // namespace

bool LoadBitmapBytes(const void* data, uint32_t size, ImageRecord* image) {
  *image = ImageRecord{};
  if (!data || size < kHeaderBytes) return false;
  BitmapInfoHeader header;
  std::memcpy(&header, data, kHeaderBytes);
  // Only plain bottom-up pictures of 8, 16, 24 or 32 bits whose parts all lie inside the resource.
  if (header.size != kHeaderBytes || header.width <= 0 || header.height <= 0 || header.compression != 0)
    return false;
  // Screen-sized pictures only, so that no size computed below can overflow.
  if (header.width > 0x10000 || header.height > 0x10000) return false;
  const int bits = header.bitCount;
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;

  const double bytesPerPixel = bits * 0.125;
  // When colorsUsed is 0, an 8-bit picture has 256 entries. Only 8 bits per pixel (bytesPerPixel
  // 1.0) gets a table here; 16, 24 and 32 bits give tableBytes 0.
  const int64_t colourCount = header.colorsUsed ? int64_t(header.colorsUsed) : (int64_t(1) << bits);
  const int64_t tableBytes = bytesPerPixel <= 1.0 ? 4 * colourCount : 0;
  // Each row is padded to 4 bytes. Example: 8 bits at width 10 gives 13, masked to 12; 16 bits at
  // width 10 gives 23, masked to 20.
  const int64_t stride = int64_t(double(header.width) * bytesPerPixel + 3.0) & ~int64_t(3);
  const int64_t rowBytes = stride * header.height;
  const int64_t blockBytes = kHeaderBytes + tableBytes + rowBytes;
  // The resource must hold all three parts. Bytes past them are not copied.
  if (blockBytes > int64_t(size) || blockBytes > kLargestBlock) return false;

  uint8_t* block = static_cast<uint8_t*>(AllocateBlock(int32_t(blockBytes), false));
  if (!block) return false;
  std::memcpy(block, data, size_t(blockBytes));
  image->header = reinterpret_cast<BitmapInfoHeader*>(block);
  image->colourTable = block + kHeaderBytes;
  image->pixels = block + kHeaderBytes + tableBytes;
  image->colourCount = int32_t(colourCount > 0x7FFFFFFF ? 0x7FFFFFFF : colourCount);
  image->width = header.width;
  image->height = header.height;
  image->stride = int32_t(stride);

  // Pictures of 16, 24 or 32 bits, and 8-bit ones that claim more than 256 colours, keep their
  // rows in the main block.
  if (tableBytes == 0 || colourCount > 256) return true;  // kept at its own depth
  return ExpandTo24Bits(image);
}

bool MakeGreyImage(ImageRecord* image) {
  if (!image->header) return true;  // a failed load is left alone
  if (image->header->bitCount != 24) return false;
  // For a 24-bit record, this equals the record's own stride.
  const int32_t stride = Stride24(image->width);
  for (int32_t r = 0; r < image->height; ++r) {
    uint8_t* p = image->pixels + int64_t(r) * stride;
    for (int32_t c = 0; c < image->width; ++c, p += 3) {
      // A plain average of the three bytes. Example: 10, 20 and 33 give 21.
      const uint8_t g = uint8_t((p[0] + p[1] + p[2]) / 3);
      p[0] = p[1] = p[2] = g;
    }
  }
  return true;
}

void FreeImage(ImageRecord* image) {
  // Clearing the record afterwards means later calls see a null header and skip it.
  FreeBlock(image->expandedRows);
  FreeBlock(image->header);
  *image = ImageRecord{};
}

// The row range is clamped to the picture; when from is not below to, nothing is copied. Only
// width × 3 bytes of each row are copied, never the padding.
void RevealRows(const ImageRecord& colour, ImageRecord* display, int32_t from, int32_t to) {
  if (!colour.header || !display->header || colour.header->bitCount != 24 || display->header->bitCount != 24)
    return;
  if (colour.width != display->width || colour.height != display->height) return;
  if (from < 0) from = 0;
  if (to > colour.height) to = colour.height;
  const size_t rowBytes = size_t(colour.width) * 3;
  for (int32_t r = to - 1; r >= from; --r)
    std::memcpy(display->pixels + int64_t(r) * display->stride, colour.pixels + int64_t(r) * colour.stride,
                rowBytes);
}
