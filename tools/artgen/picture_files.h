// Writers for the three picture files the resource compiler takes in: Windows bitmaps (a 14-byte file
// header, the 40-byte information header, the colour table, rows bottom-up padded to 4 bytes) and an icon
// file with 32-bit images. Each returns false (with a message on stderr) when the file cannot be written.
#pragma once
#include <stdint.h>

#include "tools/artgen/palette.h"

// 8 bits per pixel; indices top row first.
bool WriteBitmap8(const char* path, int width, int height, const PaletteEntry palette[256], const uint8_t* indices);
// 24 bits per pixel; rgb holds 3 bytes per pixel (red, green, blue), top row first.
bool WriteBitmap24(const char* path, int width, int height, const uint8_t* rgb);

struct IconImage {
  int size;             // width and height
  const uint8_t* rgba;  // 4 bytes per pixel, top row first
};
bool WriteIcon(const char* path, const IconImage* images, int count);
