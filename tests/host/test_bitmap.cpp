/*
 * Checks loading bitmap resource bytes into an ImageRecord, along with greying and revealing rows.
 * MakeBitmap builds the bytes by hand: a 40-byte header, four bytes per colour table entry, then
 * the rows. An 8-bit picture is expanded to 24 bits in a second block that pixels then points at,
 * while a 24-bit picture is used where it lies in the main block. Every image that loads is handed
 * to FreeImage. The refusal cases compare BytesAllocated before and after, so a refused load must
 * not leave any memory allocated.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/bitmap_image.h"
#include "platform/host_record.h"
#include "platform/memory_blocks.h"

namespace {
// Field order matches the byte order of a table entry; MakeBitmap appends the fourth, reserved
// byte as zero.
struct Colour {
  uint8_t blue, green, red;
};

// A bitmap resource as the resource compiler stores it: header, colour table, bottom-up rows.
std::vector<uint8_t> MakeBitmap(int32_t width, int32_t height, uint16_t bits, uint32_t colorsUsed,
                                const std::vector<Colour>& table, const std::vector<uint8_t>& rows) {
  // Fields not set here stay zero, so compression is 0 unless a case sets it.
  BitmapInfoHeader h{};
  h.size = 40;
  h.width = width;
  h.height = height;
  h.planes = 1;
  h.bitCount = bits;
  h.colorsUsed = colorsUsed;
  std::vector<uint8_t> out(40);
  std::memcpy(out.data(), &h, 40);
  for (const Colour& c : table) out.insert(out.end(), {c.blue, c.green, c.red, 0});
  out.insert(out.end(), rows.begin(), rows.end());
  return out;
}

// Gives the spoil cases a way to change header fields in place in the byte vector.
BitmapInfoHeader* HeaderOf(std::vector<uint8_t>& bytes) { return reinterpret_cast<BitmapInfoHeader*>(bytes.data()); }

TEST(BitmapImage, EightBitPictureExpandsToItsPaletteColours) {
  ResetHostRecord();
  const std::vector<Colour> table = {{1, 2, 3}, {40, 50, 60}, {200, 100, 0}, {255, 254, 253}};
  // 3 x 2 pixels; 8-bit rows are padded to 4 bytes. The padding byte holds a stray value.
  const std::vector<uint8_t> rows = {0, 1, 2, 9, 3, 3, 1, 9};
  std::vector<uint8_t> bytes = MakeBitmap(3, 2, 8, 4, table, rows);
  ImageRecord image;
  ASSERT_TRUE(LoadBitmapBytes(bytes.data(), uint32_t(bytes.size()), &image));
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.height, 2);
  EXPECT_EQ(image.stride, 12);  // 3 x 3 bytes rounded up to a multiple of 4
  EXPECT_EQ(image.colourCount, 4);
  EXPECT_EQ(image.header->bitCount, 24);
  EXPECT_EQ(image.header->colorsUsed, 4u);  // other header fields stay as loaded
  ASSERT_NE(image.expandedRows, nullptr);
  // For an 8-bit picture the pixels used by later calls are the expanded ones, not the loaded
  // rows.
  EXPECT_EQ(image.pixels, image.expandedRows);
  // The loaded rows stay in the main block, after the header and the table.
  EXPECT_EQ(0, std::memcmp(reinterpret_cast<uint8_t*>(image.header) + 40 + 16, rows.data(), rows.size()));
  for (int r = 0; r < 2; ++r) {
    for (int c = 0; c < 3; ++c) {
      // Source rows are read with their 4-byte stride; for example row 1, column 0 reads rows[4] =
      // 3, which expects table[3] = {255, 254, 253}.
      const Colour& want = table[rows[r * 4 + c]];
      const uint8_t* got = image.pixels + r * 12 + c * 3;
      EXPECT_EQ(got[0], want.blue) << r << "," << c;
      EXPECT_EQ(got[1], want.green) << r << "," << c;
      EXPECT_EQ(got[2], want.red) << r << "," << c;
    }
    // Bytes 9 to 11 of each expanded row are padding and must be zero, even though the source
    // padding byte held 9.
    for (int pad = 9; pad < 12; ++pad) EXPECT_EQ(image.pixels[r * 12 + pad], 0) << "row " << r;
  }
  FreeImage(&image);
  EXPECT_EQ(image.header, nullptr);
  EXPECT_TRUE(Host().messages.empty());
}

TEST(BitmapImage, ColoursUsedZeroMeansAFullTableOf256) {
  std::vector<Colour> table(256);
  for (int i = 0; i < 256; ++i) table[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)};
  std::vector<uint8_t> bytes = MakeBitmap(4, 1, 8, 0, table, {255, 0, 128, 7});
  ImageRecord image;
  ASSERT_TRUE(LoadBitmapBytes(bytes.data(), uint32_t(bytes.size()), &image));
  EXPECT_EQ(image.colourCount, 256);
  // Traced: pixel 255 gives table[255] = {255, 0, 127}, pixel 0 gives {0, 255, 0}, 128 gives {128,
  // 127, 64} and 7 gives {7, 248, 3}. Four pixels of 3 bytes make 12 bytes, a multiple of 4, so
  // there is no padding.
  const uint8_t expected[] = {255, 0, 127, 0, 255, 0, 128, 127, 64, 7, 248, 3};
  EXPECT_EQ(0, std::memcmp(image.pixels, expected, sizeof expected));
  FreeImage(&image);
}

TEST(BitmapImage, PixelWithoutTableEntryStaysBlack) {
  // With only two colours used, pixel value 5 has no entry and must come out as 0, 0, 0; pixel 1
  // takes {7, 7, 7}.
  std::vector<uint8_t> bytes = MakeBitmap(2, 1, 8, 2, {{9, 9, 9}, {7, 7, 7}}, {5, 1, 0, 0});
  ImageRecord image;
  ASSERT_TRUE(LoadBitmapBytes(bytes.data(), uint32_t(bytes.size()), &image));
  const uint8_t expected[] = {0, 0, 0, 7, 7, 7};
  EXPECT_EQ(0, std::memcmp(image.pixels, expected, sizeof expected));
  FreeImage(&image);
}

TEST(BitmapImage, TwentyFourBitPictureKeepsItsDepthInOneBlock) {
  const int32_t width = 240, height = 3;
  // 240 pixels of 3 bytes make 720 bytes, already a multiple of 4, so the rows carry no padding.
  std::vector<uint8_t> rows(720 * height);
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = uint8_t(i * 7);
  std::vector<uint8_t> bytes = MakeBitmap(width, height, 24, 0, {}, rows);
  const int32_t before = BytesAllocated();
  ImageRecord image;
  ASSERT_TRUE(LoadBitmapBytes(bytes.data(), uint32_t(bytes.size()), &image));
  EXPECT_EQ(image.stride, 720);
  EXPECT_EQ(image.header->bitCount, 24);
  EXPECT_EQ(image.expandedRows, nullptr);
  EXPECT_EQ(image.pixels, reinterpret_cast<uint8_t*>(image.header) + 40);
  // 40 header bytes plus 3 rows of 720 bytes make 2200 bytes, with no colour table and no expanded
  // block.
  EXPECT_EQ(BytesAllocated() - before, 40 + 720 * height);  // the main block and nothing else
  EXPECT_EQ(0, std::memcmp(image.pixels, rows.data(), rows.size()));
  FreeImage(&image);
}

TEST(BitmapImage, GreyIsTheTruncatedMeanOfTheThreeBytes) {
  // Pixels as blue, green, red; width 3 gives a row of 9 bytes plus 3 of padding.
  const uint8_t pixels[] = {10, 20, 31, 255, 255, 255, 0, 0, 0, 0xAA, 0xBB, 0xCC};
  std::vector<uint8_t> bytes = MakeBitmap(3, 1, 24, 0, {}, std::vector<uint8_t>(pixels, pixels + 12));
  ImageRecord image;
  ASSERT_TRUE(LoadBitmapBytes(bytes.data(), uint32_t(bytes.size()), &image));
  EXPECT_TRUE(MakeGreyImage(&image));
  const uint8_t expected[] = {20, 20, 20, 255, 255, 255, 0, 0, 0, 0xAA, 0xBB, 0xCC};  // padding untouched
  EXPECT_EQ(0, std::memcmp(image.pixels, expected, sizeof expected));
  FreeImage(&image);
}

TEST(BitmapImage, GreyRefusesOtherDepthsAndSkipsEmptyRecords) {
  std::vector<uint8_t> rows = {1, 2, 3, 4};
  // A 16-bit picture of width 2 has 4-byte rows. It loads unchanged, but MakeGreyImage must refuse
  // it and leave the pixels as they were.
  std::vector<uint8_t> bytes = MakeBitmap(2, 1, 16, 0, {}, rows);
  ImageRecord image;
  ASSERT_TRUE(LoadBitmapBytes(bytes.data(), uint32_t(bytes.size()), &image));
  EXPECT_EQ(image.header->bitCount, 16);
  EXPECT_FALSE(MakeGreyImage(&image));
  EXPECT_EQ(0, std::memcmp(image.pixels, rows.data(), rows.size()));
  FreeImage(&image);
  ImageRecord empty{};
  EXPECT_TRUE(MakeGreyImage(&empty));
}

TEST(BitmapImage, RefusesPicturesThatDoNotFitTheResource) {
  ResetHostRecord();
  // The good picture is 4 by 2 at 8 bits with a 2-entry table: 40 + 8 + 8 = 56 bytes.
  const std::vector<uint8_t> good = MakeBitmap(4, 2, 8, 2, {{1, 1, 1}, {2, 2, 2}}, std::vector<uint8_t>(8, 1));
  struct Case {
    const char* what;
    void (*spoil)(std::vector<uint8_t>&);
  };
  // Each case spoils one thing in the good bytes. For example, "colour table cut short" keeps 46
  // bytes, which leaves 6 of the table's 8 bytes, and "last row one byte short" leaves 55.
  const Case cases[] = {
      {"header cut short", [](std::vector<uint8_t>& b) { b.resize(39); }},
      {"last row one byte short", [](std::vector<uint8_t>& b) { b.pop_back(); }},
      {"colour table cut short", [](std::vector<uint8_t>& b) { b.resize(40 + 6); }},
      {"colours-used beyond the data", [](std::vector<uint8_t>& b) { HeaderOf(b)->colorsUsed = 200; }},
      {"huge width", [](std::vector<uint8_t>& b) { HeaderOf(b)->width = 0x7FFFFFFF; }},
      {"huge height", [](std::vector<uint8_t>& b) { HeaderOf(b)->height = 0x40000000; }},
      {"huge colours-used", [](std::vector<uint8_t>& b) { HeaderOf(b)->colorsUsed = 0xFFFFFFFF; }},
      {"zero width", [](std::vector<uint8_t>& b) { HeaderOf(b)->width = 0; }},
      {"top-down rows", [](std::vector<uint8_t>& b) { HeaderOf(b)->height = -2; }},
      {"larger header kind", [](std::vector<uint8_t>& b) { HeaderOf(b)->size = 124; }},
      {"header size too small", [](std::vector<uint8_t>& b) { HeaderOf(b)->size = 12; }},
      {"run-length compressed", [](std::vector<uint8_t>& b) { HeaderOf(b)->compression = 1; }},
      {"4 bits per pixel", [](std::vector<uint8_t>& b) { HeaderOf(b)->bitCount = 4; }},
      {"0 bits per pixel", [](std::vector<uint8_t>& b) { HeaderOf(b)->bitCount = 0; }},
  };
  ImageRecord image;
  // The unspoiled bytes must load, so each refusal below comes from its spoil alone.
  ASSERT_TRUE(LoadBitmapBytes(good.data(), uint32_t(good.size()), &image));
  FreeImage(&image);
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    c.spoil(bytes);
    const int32_t before = BytesAllocated();
    EXPECT_FALSE(LoadBitmapBytes(bytes.data(), uint32_t(bytes.size()), &image)) << c.what;
    // A refused load must leave the record's header and pixels null even after the earlier
    // successful load.
    EXPECT_EQ(image.header, nullptr) << c.what;
    EXPECT_EQ(image.pixels, nullptr) << c.what;
    EXPECT_EQ(BytesAllocated(), before) << c.what;
  }
  // Null data with zero size is refused as well.
  EXPECT_FALSE(LoadBitmapBytes(nullptr, 0, &image));
  EXPECT_TRUE(Host().messages.empty());
}

TEST(BitmapImage, RevealCopiesOnlyTheDueRows) {
  // A 2-pixel, 24-bit row is 6 bytes padded to a stride of 8, over 4 rows.
  std::vector<uint8_t> colourRows(8 * 4), greyRows(8 * 4, 0x55);
  for (size_t i = 0; i < colourRows.size(); ++i) colourRows[i] = uint8_t(i + 1);
  std::vector<uint8_t> colourBytes = MakeBitmap(2, 4, 24, 0, {}, colourRows);
  std::vector<uint8_t> greyBytes = MakeBitmap(2, 4, 24, 0, {}, greyRows);
  ImageRecord colour, display;
  ASSERT_TRUE(LoadBitmapBytes(colourBytes.data(), uint32_t(colourBytes.size()), &colour));
  ASSERT_TRUE(LoadBitmapBytes(greyBytes.data(), uint32_t(greyBytes.size()), &display));
  // The end row is exclusive: only rows 1 and 2 are expected to take the colour bytes.
  RevealRows(colour, &display, 1, 3);
  for (int r = 0; r < 4; ++r) {
    const bool due = r == 1 || r == 2;
    for (int b = 0; b < 6; ++b) {
      const uint8_t want = due ? colourRows[r * 8 + b] : 0x55;
      EXPECT_EQ(display.pixels[r * 8 + b], want) << "row " << r << " byte " << b;
    }
    // The colour picture's padding byte here differs from 0x55 (row 1 holds 15), so this checks
    // that only the 6 pixel bytes of a row are copied.
    EXPECT_EQ(display.pixels[r * 8 + 6], 0x55) << "padding of row " << r;
  }
  // An end of 99 is clipped to the height of 4, so row 3 is copied.
  RevealRows(colour, &display, 3, 99);  // clipped to the picture
  EXPECT_EQ(display.pixels[3 * 8], colourRows[3 * 8]);
  FreeImage(&colour);
  FreeImage(&display);
}
}  // namespace
