// artgen OUT_DIR: draws the installer's pictures into OUT_DIR:
//   background.bmp  640 x 480, 8 bits per pixel, 256 colours (the full-screen background)
//   page.bmp        240 x 180, 24 bits per pixel (the picture on every wizard page)
//   zarlo.ico       32 x 32 and 16 x 16, 32 bits per pixel with alpha (the program icon)
#include <stdio.h>
#include <sys/stat.h>
#include <errno.h>

#include "platform/text.h"
#include "tools/artgen/palette.h"
#include "tools/artgen/picture_files.h"
#include "tools/artgen/scene.h"

namespace {

const int kWidth = 640, kHeight = 480;
const int kPageWidth = 240, kPageHeight = 180;

Colour gBackground[kWidth * kHeight];
uint8_t gIndices[kWidth * kHeight];
uint8_t gPage[kPageWidth * kPageHeight * 3];

uint8_t ToByte(double v) { return uint8_t(v <= 0 ? 0 : (v >= 255 ? 255 : v + 0.5)); }

// The landscape averaged over n x n points per pixel; scale is pixels per landscape unit.
Colour Pixel(double left, double top, double scale, int x, int y, int n) {
  Colour sum{0, 0, 0};
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      Colour c = Landscape(left + (x + (i + 0.5) / n) / scale, top + (y + (j + 0.5) / n) / scale);
      sum.r += c.r;
      sum.g += c.g;
      sum.b += c.b;
    }
  return Colour{sum.r / (n * n), sum.g / (n * n), sum.b / (n * n)};
}

void DrawPage() {
  // A closer view of the castle against the setting sun, darkened towards the corners.
  const double left = 366, top = 110, scale = 1.0;
  for (int y = 0; y < kPageHeight; ++y)
    for (int x = 0; x < kPageWidth; ++x) {
      Colour c = Pixel(left, top, scale, x, y, 3);
      double dx = (x + 0.5) / kPageWidth * 2 - 1, dy = (y + 0.5) / kPageHeight * 2 - 1;
      double k = 1 - 0.3 * (dx * dx + dy * dy) / 2;
      uint8_t* p = gPage + (y * kPageWidth + x) * 3;
      p[0] = ToByte(c.r * k);
      p[1] = ToByte(c.g * k);
      p[2] = ToByte(c.b * k);
    }
}

void DrawIcon(uint8_t* rgba, int size) {
  const int n = 6;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      double r = 0, g = 0, b = 0, cover = 0;
      for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
          double alpha;
          Colour c = Emblem(((x + (i + 0.5) / n) / size) * 2 - 1, ((y + (j + 0.5) / n) / size) * 2 - 1, &alpha);
          r += c.r * alpha;
          g += c.g * alpha;
          b += c.b * alpha;
          cover += alpha;
        }
      uint8_t* p = rgba + (y * size + x) * 4;
      p[0] = cover > 0 ? ToByte(r / cover) : 0;
      p[1] = cover > 0 ? ToByte(g / cover) : 0;
      p[2] = cover > 0 ? ToByte(b / cover) : 0;
      p[3] = ToByte(255 * cover / (n * n));
    }
}

bool Join(char* path, const char* folder, const char* name) {
  return CopyText(path, kPathSize, folder) && AppendText(path, kPathSize, "/") && AppendText(path, kPathSize, name);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: artgen OUT_DIR\n");
    return 2;
  }
  const char* folder = argv[1];
  if (mkdir(folder, 0755) != 0 && errno != EEXIST) {
    fprintf(stderr, "artgen: cannot create the folder %s\n", folder);
    return 1;
  }
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) gBackground[y * kWidth + x] = Pixel(0, 0, 1, x, y, 2);
  PaletteEntry palette[256];
  BuildPalette(gBackground, kWidth * kHeight, palette);
  DitherToPalette(gBackground, kWidth, kHeight, palette, gIndices);
  DrawPage();
  static uint8_t icon32[32 * 32 * 4], icon16[16 * 16 * 4];
  DrawIcon(icon32, 32);
  DrawIcon(icon16, 16);
  IconImage icons[2] = {{32, icon32}, {16, icon16}};

  char path[kPathSize];
  bool ok = Join(path, folder, "background.bmp") && WriteBitmap8(path, kWidth, kHeight, palette, gIndices);
  ok = ok && Join(path, folder, "page.bmp") && WriteBitmap24(path, kPageWidth, kPageHeight, gPage);
  ok = ok && Join(path, folder, "zarlo.ico") && WriteIcon(path, icons, 2);
  if (!ok) return 1;
  printf("artgen: wrote background.bmp, page.bmp and zarlo.ico in %s\n", folder);
  return 0;
}
