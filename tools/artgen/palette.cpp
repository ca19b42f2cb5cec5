/*
 * Reduces rendered colours to a 256-entry palette and maps pixels onto it. BuildPalette packs each
 * pixel to 24 bits, sorts the keys and collapses runs into gSamples, distinct colours with their
 * pixel counts. Median cut then splits boxes of index ranges over gSamples, each box's weighted
 * mean becomes a centre, and six rounds of k-means refine the centres before they are sorted by
 * brightness. DitherToPalette is separate: it takes any finished palette, adds an ordered-dither
 * offset to each pixel and picks the nearest entry. Both functions use the file-level arrays sized
 * by kMaxPixels.
 */
#include "tools/artgen/palette.h"

#include <algorithm>

namespace {

// The count passed to BuildPalette must not exceed this, the size of gKeys and gSamples.
const int kMaxPixels = 640 * 480;

struct Sample {
  uint32_t colour;  // 0xRRGGBB
  uint32_t count;
};

// Channel 0 is red (bits 16 to 23), 1 is green and 2 is blue. For example, channel 1 of 0x336699
// is 0x66.
int Channel(uint32_t colour, int channel) { return int(colour >> (16 - 8 * channel)) & 0xFF; }

// Clamps to 0–255 and rounds: 254.6 gives 255 and −3 gives 0.
uint8_t ToByte(double v) { return uint8_t(v <= 0 ? 0 : (v >= 255 ? 255 : v + 0.5)); }

uint32_t Pack(const Colour& c) { return uint32_t(ToByte(c.r)) << 16 | uint32_t(ToByte(c.g)) << 8 | ToByte(c.b); }

Sample gSamples[kMaxPixels];
uint32_t gKeys[kMaxPixels];

struct Box {
  int begin, end;  // samples
  int channel;     // widest channel
  int range;       // its extent
  double weight;   // pixels in the box
};

// Rescans the box's samples for per-channel extremes and total pixel weight. The widest channel
// wins, and ties keep the lower channel, red first.
void Measure(Box* box) {
  int low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
  box->weight = 0;
  for (int i = box->begin; i < box->end; ++i) {
    for (int c = 0; c < 3; ++c) {
      int v = Channel(gSamples[i].colour, c);
      low[c] = std::min(low[c], v);
      high[c] = std::max(high[c], v);
    }
    box->weight += gSamples[i].count;
  }
  box->channel = 0;
  for (int c = 1; c < 3; ++c)
    if (high[c] - low[c] > high[box->channel] - low[box->channel]) box->channel = c;
  box->range = high[box->channel] - low[box->channel];
}

double Distance2(double r, double g, double b, const double* centre) {
  double dr = r - centre[0], dg = g - centre[1], db = b - centre[2];
  return dr * dr + dg * dg + db * db;
}

// Squared distance suffices for comparison. Ties keep the lower index, and count must be at least
// 1.
int Nearest(double r, double g, double b, const double (*centres)[3], int count) {
  int best = 0;
  double bestDistance = Distance2(r, g, b, centres[0]);
  for (int i = 1; i < count; ++i) {
    double d = Distance2(r, g, b, centres[i]);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

}  // namespace

void BuildPalette(const Colour* pixels, int count, PaletteEntry palette[256]) {
  // Distinct colours with their pixel counts.
  for (int i = 0; i < count; ++i) gKeys[i] = Pack(pixels[i]);
  // Sorting puts equal colours side by side, so the loop below counts each as one run.
  std::sort(gKeys, gKeys + count);
  int samples = 0;
  for (int i = 0; i < count; ++i) {
    if (samples && gSamples[samples - 1].colour == gKeys[i]) ++gSamples[samples - 1].count;
    else gSamples[samples++] = Sample{gKeys[i], 1};
  }
  // Median cut: split the box whose widest side, weighted by its pixels, is largest.
  Box boxes[256];
  int boxCount = 1;
  boxes[0] = Box{0, samples, 0, 0, 0};
  Measure(&boxes[0]);
  while (boxCount < 256) {
    int pick = -1;
    double best = 0;
    for (int i = 0; i < boxCount; ++i) {
      // Extent squared times pixels: range 40 over 1000 pixels scores 1,600,000, beating range 100
      // over 100 pixels at 1,000,000.
      double score = boxes[i].range * boxes[i].range * boxes[i].weight;
      // A box of one sample or one colour cannot split. When no box qualifies, the palette ends
      // with fewer than 256 boxes.
      if (boxes[i].end - boxes[i].begin >= 2 && boxes[i].range > 0 && score > best) {
        best = score;
        pick = i;
      }
    }
    if (pick < 0) break;
    Box& box = boxes[pick];
    int channel = box.channel;
    // A total order (channel first, then the whole colour) so that every machine splits alike.
    std::sort(gSamples + box.begin, gSamples + box.end, [channel](const Sample& a, const Sample& b) {
      int ca = Channel(a.colour, channel), cb = Channel(b.colour, channel);
      return ca != cb ? ca < cb : a.colour < b.colour;
    });
    double half = box.weight / 2, seen = 0;
    int split = box.begin;
    while (split < box.end - 1 && seen + gSamples[split].count <= half) seen += gSamples[split++].count;
    // With counts 5, 1, 1, 1 (half is 4) no sample fits, so the left box is forced to take the
    // first sample alone.
    if (split == box.begin) split = box.begin + 1;
    boxes[boxCount] = Box{split, box.end, 0, 0, 0};
    box.end = split;
    Measure(&box);
    Measure(&boxes[boxCount]);
    ++boxCount;
  }
  static double centres[256][3];
  for (int i = 0; i < boxCount; ++i) {
    double sum[3] = {0, 0, 0};
    for (int s = boxes[i].begin; s < boxes[i].end; ++s)
      for (int c = 0; c < 3; ++c) sum[c] += double(Channel(gSamples[s].colour, c)) * gSamples[s].count;
    for (int c = 0; c < 3; ++c) centres[i][c] = sum[c] / boxes[i].weight;
  }
  // A few rounds of k-means over the distinct colours pull the entries to where the pixels are.
  static double sums[256][4];
  // Each round assigns every distinct colour, weighted by its count, to the nearest centre and
  // moves each centre to its members' mean. A centre that gets no members stays put.
  for (int round = 0; round < 6; ++round) {
    for (int i = 0; i < boxCount; ++i) sums[i][0] = sums[i][1] = sums[i][2] = sums[i][3] = 0;
    for (int s = 0; s < samples; ++s) {
      double r = Channel(gSamples[s].colour, 0), g = Channel(gSamples[s].colour, 1), b = Channel(gSamples[s].colour, 2);
      int k = Nearest(r, g, b, centres, boxCount);
      sums[k][0] += r * gSamples[s].count;
      sums[k][1] += g * gSamples[s].count;
      sums[k][2] += b * gSamples[s].count;
      sums[k][3] += gSamples[s].count;
    }
    for (int i = 0; i < boxCount; ++i)
      if (sums[i][3] > 0)
        for (int c = 0; c < 3; ++c) centres[i][c] = sums[i][c] / sums[i][3];
  }
  uint32_t packed[256];
  for (int i = 0; i < 256; ++i)
    packed[i] = i < boxCount ? Pack(Colour{centres[i][0], centres[i][1], centres[i][2]}) : 0;
  // Darkest first, for a tidy colour table.
  std::sort(packed, packed + 256, [](uint32_t a, uint32_t b) {
    // Brightness weights green 5, red 2 and blue 1. Ties fall back to the packed value, so the
    // order is total.
    int la = 2 * Channel(a, 0) + 5 * Channel(a, 1) + Channel(a, 2);
    int lb = 2 * Channel(b, 0) + 5 * Channel(b, 1) + Channel(b, 2);
    return la != lb ? la < lb : a < b;
  });
  for (int i = 0; i < 256; ++i)
    palette[i] = PaletteEntry{uint8_t(Channel(packed[i], 0)), uint8_t(Channel(packed[i], 1)), uint8_t(Channel(packed[i], 2))};
}

void DitherToPalette(const Colour* pixels, int width, int height, const PaletteEntry palette[256],
                     uint8_t* indices) {
  static const int kBayer[8][8] = {
      {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
      {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
      {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21}};
  const double kSpread = 12;
  double centres[256][3];
  for (int i = 0; i < 256; ++i) {
    centres[i][0] = palette[i].r;
    centres[i][1] = palette[i].g;
    centres[i][2] = palette[i].b;
  }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // An entry v gives t = (v + 0.5) / 64 − 0.5: v = 0 gives about −0.49 and v = 63 about +0.49.
      // The pattern repeats every 8 pixels in each direction.
      double t = (kBayer[y & 7][x & 7] + 0.5) / 64 - 0.5;
      const Colour& c = pixels[y * width + x];
      // The same offset goes to all three channels, at most about ±6 with kSpread 12, and all 256
      // entries are searched.
      indices[y * width + x] =
          uint8_t(Nearest(c.r + t * kSpread, c.g + t * kSpread, c.b + t * kSpread, centres, 256));
    }
}
