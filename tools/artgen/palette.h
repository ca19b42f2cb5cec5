// Reduction of a rendered picture to 256 colours: a palette fitted to the picture (median cut, then a few
// rounds of k-means) and ordered dithering, so that the long gradients of the sky stay smooth.
#pragma once
#include <stdint.h>

#include "tools/artgen/scene.h"

struct PaletteEntry {
  uint8_t r, g, b;
};

// pixels: width * height colours, top row first. indices receives one palette index per pixel.
void BuildPalette(const Colour* pixels, int count, PaletteEntry palette[256]);
void DitherToPalette(const Colour* pixels, int width, int height, const PaletteEntry palette[256],
                     uint8_t* indices);
