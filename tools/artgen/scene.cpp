/*
 * Computes every pixel of the installer artwork as a pure function of its coordinates. Landscape
 * tests the foreground silhouettes first, then the castle, the cliff and three mountain ranges
 * from nearest to farthest, and finally the sky. Below the horizon, Lake samples those same
 * above-water layers again at a mirrored, rippled point. All randomness comes from Hash, seeded
 * per feature, and from the value and ridge noises built on it, so a point always gets the same
 * colour. Emblem is a separate shape in unit coordinates, and calls share nothing but constant
 * tables.
 */
#include "tools/artgen/scene.h"

#include <math.h>
#include <stdint.h>

namespace {

// Screen y grows downwards, so rows with y below kWater are above the lake; Landscape switches to
// Lake from this row on.
const double kWater = 332;  // the lake's horizon
const double kSunX = 440, kSunY = 238, kSunRadius = 30;
const double kMoonX = 118, kMoonY = 76, kMoonRadius = 17;

double Clamp01(double t) { return t < 0 ? 0 : (t > 1 ? 1 : t); }
// Clamped cubic ease from 0 at e0 to 1 at e1. When e0 > e1 the ramp falls instead, so Smooth(r +
// 0.7, r - 0.7, d) is 1 inside radius r and 0 outside it, with a soft 1.4-pixel edge.
double Smooth(double e0, double e1, double x) {
  double t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}
Colour Rgb(double r, double g, double b) { return Colour{r, g, b}; }
Colour Mix(Colour a, Colour b, double t) {
  return Colour{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Colour Add(Colour a, Colour b, double k) { return Colour{a.r + b.r * k, a.g + b.g * k, a.b + b.b * k}; }
Colour Scale(Colour a, double k) { return Colour{a.r * k, a.g * k, a.b * k}; }

// Mixes the lattice coordinates with the seed into a pseudo-random fraction between 0 and 1.
// Callers pass floored or integer cell coordinates, so the conversion to int64_t drops nothing and
// equal cells always give equal values.
double Hash(double i, double j, uint64_t seed) {
  uint64_t z = seed ^ (uint64_t(int64_t(i)) * 0x9E3779B97F4A7C15ull) ^ (uint64_t(int64_t(j)) * 0xC2B2AE3D27D4EB4Full);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return double(z >> 11) / 9007199254740992.0;
}

// Value noise: hashed values at neighbouring integers, blended by the smoothstep of the fractional
// part, so the curve is continuous and flat at each integer.
double Noise1(double x, uint64_t seed) {
  double i = floor(x), f = x - i;
  f = f * f * (3 - 2 * f);
  return Hash(i, 0, seed) * (1 - f) + Hash(i + 1, 0, seed) * f;
}

// The two-dimensional form: a bilinear blend of four hashed corners, with each axis eased the same
// way as in Noise1.
double Noise2(double x, double y, uint64_t seed) {
  double i = floor(x), j = floor(y), fx = x - i, fy = y - j;
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  double top = Hash(i, j, seed) * (1 - fx) + Hash(i + 1, j, seed) * fx;
  double bottom = Hash(i, j + 1, seed) * (1 - fx) + Hash(i + 1, j + 1, seed) * fx;
  return top * (1 - fy) + bottom * fy;
}

// Sharp-crested fractal noise for mountain ridges, 0..1.
double Ridges(double x, uint64_t seed) {
  // Six octaves, each at 2.1 times the frequency and 0.48 times the amplitude of the last, with
  // seed + octave giving each octave its own values. Dividing by the summed amplitudes keeps the
  // result in 0..1.
  double sum = 0, weight = 0, amplitude = 1, frequency = 1;
  for (int octave = 0; octave < 6; ++octave) {
    // Folding the noise at 0.5 turns its middle values into peaks of 1, and squaring sharpens
    // those peaks into crests.
    double n = 1 - fabs(2 * Noise1(x * frequency, seed + octave) - 1);
    sum += n * n * amplitude;
    weight += amplitude;
    amplitude *= 0.48;
    frequency *= 2.1;
  }
  return sum / weight;
}

// A sine-like wave of period 1 made of two parabolas.
double Wave(double t) {
  // s is the position within the period. Each half is a parabola that is 0 at s = 0 and 0.5,
  // reaches 1 at s = 0.25 (16 * 0.25 * 0.25) and reaches -1 at s = 0.75.
  double s = t - floor(t);
  return s < 0.5 ? 16 * s * (0.5 - s) : -16 * (s - 0.5) * (1 - s);
}

// Each stop is {y, red, green, blue}, listed with rising y; the last stop sits at the horizon.
Colour SkyGradient(double y) {
  static const double stops[][4] = {
      {0, 10, 12, 40},      {80, 30, 24, 82},     {150, 84, 40, 120},  {205, 170, 62, 120},
      {250, 234, 106, 94},  {292, 252, 160, 90},  {kWater, 255, 212, 140},
  };
  const int count = sizeof stops / sizeof stops[0];
  if (y <= stops[0][0]) return Rgb(stops[0][1], stops[0][2], stops[0][3]);
  for (int i = 1; i < count; ++i) {
    if (y <= stops[i][0]) {
      // Linear blend between the two stops around y. For y = 100, t = 20 / 70 ≈ 0.29 between the
      // stops at 80 and 150, giving about (45, 29, 93).
      double t = (y - stops[i - 1][0]) / (stops[i][0] - stops[i - 1][0]);
      return Mix(Rgb(stops[i - 1][1], stops[i - 1][2], stops[i - 1][3]), Rgb(stops[i][1], stops[i][2], stops[i][3]), t);
    }
  }
  return Rgb(stops[count - 1][1], stops[count - 1][2], stops[count - 1][3]);
}

double Distance(double x, double y, double cx, double cy) {
  return sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
}

Colour Stars(Colour sky, double x, double y) {
  // Stars appear only above y = 240 and strengthen upwards: fade is 0.5 at y = 150, which squaring
  // turns into 0.25, and it reaches 1 at y = 60.
  double fade = Clamp01((240 - y) / 180);
  if (fade <= 0) return sky;
  fade *= fade;
  const double cell = 7;
  double cx = floor(x / cell), cy = floor(y / cell);
  // The sky is split into 7-pixel cells, and a cell holds a star only when its hash is at most
  // 0.17; the other seeds place, size and tint that star.
  if (Hash(cx, cy, 11) > 0.17) return sky;
  // The star's centre lies between 15% and 85% of its cell on each axis, so it keeps at least 1.05
  // pixels from the cell's edges.
  double sx = (cx + 0.15 + 0.7 * Hash(cx, cy, 12)) * cell, sy = (cy + 0.15 + 0.7 * Hash(cx, cy, 13)) * cell;
  double b = Hash(cx, cy, 14);
  // Cubing skews brightness towards dim: b runs from 0.3 to 1, and a hash of 0.5 gives only
  // 0.3875.
  b = 0.3 + 0.7 * b * b * b;
  double d2 = (x - sx) * (x - sx) + (y - sy) * (y - sy);
  // radius2 is a squared radius, so light falls off linearly with squared distance and vanishes
  // beyond it.
  double radius2 = 0.35 + 1.6 * b;
  double light = b * Clamp01(1 - d2 / radius2);
  if (b > 0.85) {  // the brightest get a small cross of light
    double ax = fabs(x - sx), ay = fabs(y - sy);
    if (ax < 0.5) light += 0.5 * Clamp01(1 - ay / 5);
    if (ay < 0.5) light += 0.5 * Clamp01(1 - ax / 5);
  }
  Colour tint = Hash(cx, cy, 15) < 0.5 ? Rgb(255, 250, 235) : Rgb(210, 225, 255);
  return Mix(sky, tint, Clamp01(light * fade));
}

Colour Sky(double x, double y, bool reflected) {
  Colour sky = SkyGradient(y);
  double sun = Distance(x, y, kSunX, kSunY);
  // Two glows around the sun: a tight one that drops to half its peak at 42 pixels, and a wide one
  // scaled at 170 pixels that is faded in only between y = 120 and 260.
  sky = Add(sky, Rgb(255, 150, 70), 0.5 / (1 + (sun / 42) * (sun / 42)));
  sky = Add(sky, Rgb(255, 110, 60), 0.22 / (1 + (sun / 170) * (sun / 170)) * Smooth(120, 260, y));
  // Thin clouds, lit from below by the sun.
  double n = Noise2(x / 150, y / 9, 21) * 0.65 + Noise2(x / 45, y / 4, 22) * 0.35;
  // Clouds live in a band that fades in from y 118 to 160 and out from 248 to 286, and only where
  // the blended noise exceeds about 0.52.
  double band = Smooth(118, 160, y) * (1 - Smooth(248, 286, y));
  double density = Smooth(0.52, 0.78, n) * band;
  if (density > 0) {
    // Clouds lower down and nearer the sun get a larger lit value, which shifts them from the
    // purple base towards the orange lit colour.
    double lit = Clamp01((y - 120) / 170) * 0.65 + 0.5 / (1 + (sun / 160) * (sun / 160));
    Colour cloud = Mix(Rgb(96, 48, 104), Rgb(255, 156, 112), Clamp01(lit));
    sky = Mix(sky, cloud, density * 0.85);
  }
  // The crescent moon: its disc hides the stars; the lit part is the disc minus a shifted disc.
  double moon = Distance(x, y, kMoonX, kMoonY);
  sky = Add(sky, Rgb(170, 160, 210), 0.22 / (1 + (moon / 24) * (moon / 24)));
  // Inside the moon the function returns early, so neither stars nor the sun are drawn over its
  // disc.
  if (moon < kMoonRadius + 1) {
    double inside = Smooth(kMoonRadius + 0.7, kMoonRadius - 0.7, moon);
    // shadow is 0 within a disc shifted 7 right and 5 up and rises to 1 outside it. Only the
    // crescent lying outside that disc gets the pale lit colour; the rest of the moon keeps a
    // darkened sky.
    double shadow = Smooth(kMoonRadius - 2.2, kMoonRadius - 0.8, Distance(x, y, kMoonX + 7, kMoonY - 5));
    Colour dark = Mix(sky, Rgb(34, 34, 70), 0.5);
    return Mix(sky, Mix(dark, Rgb(252, 244, 222), shadow), inside);
  }
  sky = Stars(sky, x, y);
  if (sun < kSunRadius + 1 && !reflected) {  // the lake shows the sun as glitter instead
    // The sun disc shades from pale at its top to orange at its bottom: t is 0 at y = kSunY -
    // kSunRadius and 1 at kSunY + kSunRadius.
    Colour disc = Mix(Rgb(255, 246, 214), Rgb(255, 196, 120), Clamp01((y - kSunY + kSunRadius) / (2 * kSunRadius)));
    sky = Mix(sky, disc, Smooth(kSunRadius + 0.8, kSunRadius - 0.8, sun));
  }
  return sky;
}

// A mountain range's crest: base is the lowest crest row, height is how far above it the highest
// peaks reach, scale is the horizontal noise frequency per pixel, and seed picks its noise.
struct Range {
  double base, height, scale;
  uint64_t seed;
};
const Range kFar = {300, 120, 1.0 / 140, 101};
const Range kMiddle = {322, 78, 1.0 / 95, 202};
const Range kNear = {334, 46, 1.0 / 70, 303};

// Returns the crest's y. Because Ridges is 0..1, the crest for kFar lies between 180 and 300.
double Ridge(const Range& range, double x) { return range.base - range.height * Ridges(x * range.scale, range.seed); }
double FarRidge(double x) { return Ridge(kFar, x); }
double MiddleRidge(double x) { return Ridge(kMiddle, x); }

// The castle's cliff rises out of the near range, with crags down its sides.
double CliffTop(double x) {
  // Between x 462 and 594 the cliff top is level near y 262. Outside that span it drops 2.4 pixels
  // per pixel to the left and 1.9 to the right, so at x = 430 it is about 339 plus noise, below
  // the near range's base.
  double cliff = 262 + 3 * Noise1(x / 4, 404);
  if (x < 462) cliff += (462 - x) * 2.4 + 6 * Noise1(x / 3, 405);
  if (x > 594) cliff += (x - 594) * 1.9 + 6 * Noise1(x / 3, 406);
  return cliff;
}

double NearRidge(double x) {
  // Smaller y is higher on screen, so taking the minimum lets whichever of the ridge and the cliff
  // stands taller form the skyline.
  double ridge = Ridge(kNear, x), cliff = CliffTop(x);
  return cliff < ridge ? cliff : ridge;
}

// A point is cliff rock only near the castle, and only where the cliff top is no more than 8
// pixels below the near ridge, so the rock texture stops where the cliff sinks into the range.
bool InCliff(double x, double y) { return x > 430 && x < 625 && y >= CliffTop(x) && CliffTop(x) < Ridge(kNear, x) + 8; }

// The lie of the face at a point: the slope of the crest above it, measured over a span that grows with
// the depth below the crest, so small crags shade only near the top and big peaks shade whole faces.
double Slope(double (*ridge)(double), double x, double y) {
  // Greater depth below the crest widens the span and moves the sample point right: at 10 pixels
  // down, span = 9 and the slope is read around x + 2.
  double span = 1 + (y - ridge(x)) * 0.8;
  double at = x + (y - ridge(x)) * 0.2;
  return (ridge(at + span) - ridge(at - span)) / (2 * span);
}

// Shading of a range: faces towards the sun are warm, faces away are cool.
Colour RangeColour(double x, double y, double ridge, double slope, Colour body, Colour lit, Colour shade) {
  // A positive slope means the crest descends to the right. The sign is flipped for points right
  // of the sun, so a face turned towards the sun always gives a positive value.
  double towardsSun = kSunX > x ? slope : -slope;
  double light = Clamp01(0.5 + towardsSun * 1.1);
  // Light below 0.5 blends shade into body, and light above 0.5 blends body into lit. A slope of
  // 0.2 gives light 0.72 and a colour moved 44% from body towards lit.
  Colour c = Mix(Mix(shade, body, Clamp01(light * 2)), lit, Clamp01(light * 2 - 1));
  double grain = Noise2(x / 7 + y / 12, y / 6, 505) - 0.5;  // slanting strata
  c = Scale(c, 1 + grain * 0.1);
  // A thin highlight along the crest: full at the crest, gone 2.5 pixels below, and scaled by
  // light so shaded faces get little of it.
  double rim = Clamp01(1 - (y - ridge) / 2.5) * light;
  return Mix(c, lit, rim * 0.6);
}

bool InBox(double x, double y, double left, double top, double right, double bottom) {
  return x >= left && x < right && y >= top && y < bottom;
}

// A roof: a triangle from the apex down to a base line.
bool InRoof(double x, double y, double apexX, double apexY, double baseY, double halfWidth) {
  if (y < apexY || y >= baseY) return false;
  // The half-width grows linearly from 0 at the apex to halfWidth at baseY. For the left tower's
  // roof (apex 184, base 208, half-width 9.5) it is 4.75 at y = 196.
  return fabs(x - apexX) <= halfWidth * (y - apexY) / (baseY - apexY);
}

// Battlements: merlons of `width` every `period` along the top of a wall.
bool InWall(double x, double y, double left, double top, double right, double bottom, double period) {
  if (!InBox(x, y, left, top, right, bottom)) return false;
  if (y >= top + 5) return true;
  // Within the top 5 rows only the first 55% of each period is solid; with period 9 that gives
  // 4.95-pixel merlons and 4.05-pixel gaps.
  double p = (x - left) / period;
  return p - floor(p) < 0.55;
}

bool InCastle(double x, double y) {
  if (InWall(x, y, 466, 236, 590, 270, 9)) return true;
  if (InBox(x, y, 466, 208, 481, 270) || InRoof(x, y, 473.5, 184, 208, 9.5)) return true;
  if (InWall(x, y, 498, 194, 538, 270, 8)) return true;
  if (InBox(x, y, 504, 180, 514, 200) || InRoof(x, y, 509, 163, 180, 7)) return true;
  if (InBox(x, y, 544, 168, 560, 270) || InRoof(x, y, 552, 137, 168, 10.5)) return true;
  if (InWall(x, y, 572, 210, 587, 270, 5)) return true;
  if (InBox(x, y, 551.4, 124, 552.6, 138)) return true;
  // The pennant streams to the right and waves a little.
  double fx = x - 552.6;
  if (fx >= 0 && fx < 15) {
    // The flag's centre line starts at y 127.5 and swings by up to 1.2 pixels at the free end,
    // while its half-thickness tapers from 3.2 at the pole to 0 at fx = 15.
    double mid = 127.5 + 1.2 * Wave(fx / 11) * fx / 15;
    return fabs(y - mid) < 3.2 * (1 - fx / 15);
  }
  return false;
}

double CastleWindow(double x, double y) {
  static const double windows[][4] = {
      {471.5, 216, 2, 4}, {516, 204, 3, 5},  {526, 204, 3, 5}, {550.5, 178, 2.5, 5},
      {550.5, 194, 2.5, 5}, {578, 222, 2, 4}, {507.5, 186, 2, 3}, {487, 248, 2, 3},
  };
  double light = 0;
  for (const auto& w : windows) {
    // Inside any window the light is full. Otherwise each window adds a glow of 0.25 at its centre
    // that falls to about 0.03 at 5 pixels, and the sum is capped at 1.
    if (InBox(x, y, w[0], w[1], w[0] + w[2], w[1] + w[3])) return 1;
    double d = Distance(x, y, w[0] + w[2] / 2, w[1] + w[3] / 2);
    light += 0.25 / (1 + d * d * 0.3);
  }
  return Clamp01(light);
}

Colour AboveWater(double x, double y, bool reflected) {
  // Layers are tested nearest first so each hides everything behind it: castle, cliff, near range,
  // middle range, far range, then sky.
  if (InCastle(x, y)) {
    Colour stone = Rgb(38, 22, 56);
    // A castle pixel whose neighbour 1.4 pixels to the left is not castle lies on a left-facing
    // edge and gets the warm rim.
    if (!InCastle(x - 1.4, y)) stone = Mix(stone, Rgb(190, 86, 86), 0.55);  // lit by the sun on its left
    double light = CastleWindow(x, y);
    if (light >= 1) return Rgb(255, 202, 104);
    return Add(stone, Rgb(255, 170, 80), light * 0.5);
  }
  // Mist thickens over the 46 rows above the horizon, and the farther ranges mix in more of it.
  double mist = Smooth(kWater - 46, kWater, y);
  double near = NearRidge(x);
  if (y >= near && InCliff(x, y)) {
    // Rock: crevices where a ridged pattern dips, faces towards the sun warmer.
    double n = Noise2(x / 5 + y / 20, y / 9, 911);
    // crack is 1 where the noise is exactly 0.5 and 0 once it is 0.12 away, giving thin dark
    // veins.
    double crack = Smooth(0.12, 0.0, fabs(n - 0.5));
    double face = Noise2(x / 14, y / 14, 910);
    // The warm face tint's weight falls from 1 at x 455 to 0 at x 605.
    Colour c = Mix(Rgb(44, 28, 66), Rgb(96, 50, 84), face * Clamp01(1 - (x - 455) / 150));
    c = Mix(c, Rgb(20, 12, 34), crack * 0.7);
    c = Add(c, Rgb(255, 170, 80), CastleWindow(x, y) * 0.3);
    return Mix(c, Rgb(196, 112, 136), mist * 0.35);
  }
  if (y >= near) {
    double slope = Slope(NearRidge, x, y);
    Colour c = RangeColour(x, y, near, slope, Rgb(52, 32, 80), Rgb(150, 70, 96), Rgb(26, 20, 54));
    Colour light = Rgb(255, 170, 80);
    // Castle window glow spills onto the near range only inside the box just below the castle.
    c = Add(c, light, CastleWindow(x, y) * 0.35 * (InBox(x, y, 460, 262, 600, 290) ? 1 : 0));
    return Mix(c, Rgb(196, 112, 136), mist * 0.35);
  }
  double middle = Ridge(kMiddle, x);
  if (y >= middle) {
    double slope = Slope(MiddleRidge, x, y);
    Colour c = RangeColour(x, y, middle, slope, Rgb(102, 54, 112), Rgb(214, 112, 116), Rgb(58, 38, 98));
    return Mix(c, Rgb(226, 138, 146), mist * 0.5);
  }
  double far = Ridge(kFar, x);
  if (y >= far) {
    double slope = Slope(FarRidge, x, y);
    Colour c = RangeColour(x, y, far, slope, Rgb(172, 96, 138), Rgb(255, 168, 150), Rgb(110, 74, 146));
    // Snow on the high peaks, down from each crest by how high it stands.
    double snowLine = (228 - far) * 0.55 + 6 * (Noise2(x / 6, y / 5, 606) - 0.5);
    // Snow lies only on crests above y 228 and reaches down from the crest by 0.55 of that height.
    // A crest at 190 keeps about 21 pixels of snow, give or take 3 from noise.
    if (far < 228 && y - far < snowLine) {
      double towardsSun = kSunX > x ? slope : -slope;
      c = Mix(Rgb(150, 130, 190), Rgb(255, 214, 206), Clamp01(0.5 + towardsSun * 1.4));
    }
    // Blending in 22% of the sky colour at the same row fades the far range into the air.
    c = Mix(c, SkyGradient(y), 0.22);
    return Mix(c, Rgb(240, 160, 150), mist * 0.6);
  }
  return Sky(x, y, reflected);
}

Colour Lake(double x, double y) {
  // depth is 0 at the horizon and 1 at the bottom row.
  double depth = (y - kWater) / (480 - kWater);
  // The ripple shifts the mirrored sample sideways, by up to 1.5 pixels at the horizon and 11.5 at
  // the bottom. Its bands run along y and are bent by noise along x.
  double ripple = Wave(y * 0.23 + Noise1(x / 35, 707) * 3) * (1.5 + 10 * depth);
  // Mirror row, stretched by 1.05: y = 400 reflects y ≈ 260.6.
  double mirrorY = kWater - (y - kWater) * 1.05;
  // Passing reflected = true leaves the sun disc out of the mirror image. The reflection darkens
  // from 0.8 to 0.55 with depth.
  Colour c = Scale(AboveWater(x + ripple, mirrorY, true), 0.8 - 0.25 * depth);
  c = Mix(c, Rgb(18, 22, 62), 0.18 + 0.5 * depth);
  // Glitter on the water under the sun.
  double off = fabs(x - kSunX);
  // Sun glitter spreads over a column around the sun's x that widens from 26 to 96 pixels with
  // depth and is strongest in its middle.
  double width = 26 + 70 * depth;
  if (off < width) {
    double dash = Noise2(x / 7, y / 1.4, 808);
    double k = Smooth(0.62, 0.82, dash) * (1 - off / width) * (1 - 0.6 * depth);
    c = Add(c, Rgb(255, 196, 120), k * 0.9);
  }
  double streak = Smooth(0.8, 0.95, Noise2(x / 70, y / 1.1, 909));
  c = Add(c, Rgb(120, 90, 140), streak * 0.25 * (1 - depth));
  // A pale band, full at the horizon row and gone 14 rows below.
  return Mix(c, Rgb(220, 140, 150), Smooth(kWater + 14, kWater, y) * 0.35);
}

// A pine: stacked tiers that narrow towards the tip, on a short trunk.
bool InPine(double x, double y, double baseX, double baseY, double height) {
  double tip = baseY - height;
  if (y < tip || y > baseY) return false;
  // t counts down from the tip; the lowest 14% of the height is a trunk of half-width height *
  // 0.025 + 0.6.
  double t = y - tip;
  if (t > height * 0.86) return fabs(x - baseX) < height * 0.025 + 0.6;
  double tier = height * 0.17;
  // inTier runs 0..1 through each tier of 17% of the height, and the half-width jumps back to 55%
  // at each tier's top, giving the stepped outline. For height 100 it is about 6.1 at t = 34 and
  // 15.8 just before t = 51.
  double inTier = (t - floor(t / tier) * tier) / tier;
  double halfWidth = t * 0.3 * (0.55 + 0.45 * inTier) + 0.5;
  return fabs(x - baseX) < halfWidth;
}

// Shore lines give the row where ground starts. The left shore falls from about 350 at x = 0 to
// 500 at x = 300; the right shore rises from 478 at x = 540 to about 393 at x = 640.
double LeftShore(double x) { return 350 + 150 * (x / 300) * (x / 300) + 5 * Noise1(x / 13, 111); }
double RightShore(double x) { return 478 - (x - 540) * 0.85 + 4 * Noise1(x / 11, 222); }

// A fisher's hut on the left shore, with a lit window.
const double kHutX = 196, kHutY = 412;
bool InHut(double x, double y) {
  if (InBox(x, y, kHutX, kHutY - 13, kHutX + 24, kHutY + 6)) return true;
  if (InRoof(x, y, kHutX + 12, kHutY - 26, kHutY - 12, 16)) return true;
  return InBox(x, y, kHutX + 17, kHutY - 27, kHutX + 21, kHutY - 18);  // chimney
}
bool InHutWindow(double x, double y) { return InBox(x, y, kHutX + 4, kHutY - 9, kHutX + 9, kHutY - 4); }

bool InForeground(double x, double y) {
  if (x < 300 && y >= LeftShore(x)) return true;
  if (InHut(x, y)) return true;
  if (x > 540 && y >= RightShore(x)) return true;
  static const double pines[][2] = {{14, 150}, {38, 118}, {62, 132}, {90, 92}, {112, 70}, {140, 56},
                                     {170, 40}, {600, 100}, {622, 128}, {582, 62}};
  for (const auto& p : pines) {
    // Each pine stands on the shore beneath it, sunk 4 rows into the ground.
    double baseY = p[0] < 300 ? LeftShore(p[0]) : RightShore(p[0]);
    if (InPine(x, y, p[0], baseY + 4, p[1])) return true;
  }
  return false;
}

}  // namespace

Colour Landscape(double x, double y) {
  // The window is tested before the foreground because the hut that contains it counts as
  // foreground.
  if (InHutWindow(x, y)) return Rgb(255, 206, 110);
  if (InForeground(x, y)) {
    // The foreground darkens from y 300 to y 480.
    Colour c = Mix(Rgb(24, 16, 40), Rgb(8, 8, 20), Clamp01((y - 300) / 180));
    // A foreground pixel whose neighbour 1.5 pixels above or to the right is open gets a rim,
    // outlining the top and right edges of shore, hut and trees.
    if (!InForeground(x, y - 1.5) || !InForeground(x + 1.5, y)) c = Mix(c, Rgb(120, 60, 90), 0.45);  // rim light
    return c;
  }
  return y < kWater ? AboveWater(x, y, false) : Lake(x, y);
}

Colour Emblem(double x, double y, double* alpha) {
  // A shield: straight sides, then curving in to a point at the bottom.
  double halfWidth = 0.86;
  // Above y 0.05 the sides are straight at 0.86; below it the half-width narrows as 1 - t^2 to a
  // point at y 0.95.
  if (y > 0.05) {
    double t = (y - 0.05) / 0.9;
    halfWidth = 0.86 * (1 - t * t);
  }
  double top = -0.9;
  bool inside = y >= top && y <= 0.95 && fabs(x) <= halfWidth;
  *alpha = inside ? 1 : 0;
  if (!inside) return Rgb(0, 0, 0);
  double edge = halfWidth - fabs(x);
  // edge is the distance to the nearest side or to the top; within 0.13 of either, the gold border
  // is drawn.
  if (y - top < edge) edge = y - top;
  if (edge < 0.13) return Mix(Rgb(255, 218, 120), Rgb(200, 130, 40), Clamp01((y + 1) / 2));
  Colour c = Mix(Rgb(44, 24, 92), Rgb(250, 128, 70), Clamp01((y + 0.6) / 1.3));
  double sun = Distance(x, y, 0.3, 0.05);
  if (sun < 0.36) c = Mix(c, Rgb(255, 232, 160), Smooth(0.36, 0.32, sun));
  // A keep with battlements, a lower wall to its right, and hills below.
  double merlon = (x + 0.36) / 0.16;
  bool keep = fabs(x + 0.16) < 0.2 && (y > -0.32 || (y > -0.48 && merlon - floor(merlon) < 0.55));
  double wallMerlon = (x - 0.04) / 0.14;
  bool wall = x > 0.04 && x < 0.56 && (y > 0.22 || (y > 0.12 && wallMerlon - floor(wallMerlon) < 0.5));
  // Hills cover everything below a line through y 0.52 at x = 0 that slopes down to the right.
  bool hills = y > 0.52 + 0.12 * x;
  if (keep || wall || hills) c = Rgb(30, 16, 46);
  if (fabs(x + 0.16) < 0.05 && y > -0.18 && y < 0.0) c = Rgb(255, 200, 96);  // a lit window
  return c;
}
