// Bitmap images: a bitmap resource loaded into memory as bottom-up rows, paletted pictures expanded to
// 24 bits per pixel, and a 24-bit picture turned grey in place.
#pragma once
#include <cstdint>

struct BitmapInfoHeader {  // the 40-byte device-independent bitmap information header
  uint32_t size;
  int32_t width;
  int32_t height;
  uint16_t planes;
  uint16_t bitCount;
  uint32_t compression;
  uint32_t sizeImage;
  int32_t xPelsPerMeter;
  int32_t yPelsPerMeter;
  uint32_t colorsUsed;
  uint32_t colorsImportant;
};
static_assert(sizeof(BitmapInfoHeader) == 40, "BITMAPINFOHEADER is 40 bytes");

struct ImageRecord {
  BitmapInfoHeader* header;    // main block: header copy, colour table, the resource's own rows
  uint8_t* colourTable;        // 4 bytes per entry: blue, green, red, reserved
  uint8_t* pixels;             // first stored row (bottom row of the picture)
  int32_t colourCount;
  int32_t width;
  int32_t height;
  int32_t stride;
  uint8_t* expandedRows;       // the second block after expansion, else null
};

// Portable: loads a bitmap resource's bytes (header, colour table, rows) into the record.
bool LoadBitmapBytes(const void* data, uint32_t size, ImageRecord* image);
bool MakeGreyImage(ImageRecord* image);   // false when the picture is not 24 bits per pixel
void FreeImage(ImageRecord* image);
// Copies rows [from, to) of the colour copy into the display copy (row 0 is the bottom row).
void RevealRows(const ImageRecord& colour, ImageRecord* display, int32_t from, int32_t to);

// Win32: the resource loaders and the grey-picture message.
bool LoadBitmapImage(int resourceId, ImageRecord* image);
bool LoadBackgroundImages(int resourceId, ImageRecord* colour, ImageRecord* display);
