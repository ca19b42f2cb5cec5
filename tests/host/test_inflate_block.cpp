// The block inflater against streams made by zlib itself (level 9, the 0x78 0xDA header the packer
// writes): whole streams come back byte for byte; damaged, cut or oversized ones are refused.
#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

#include "archive/inflate_block.h"
#include "package_fixture.h"

namespace {
std::vector<uint8_t> ZlibStream(const std::vector<uint8_t>& data) {
  uLongf length = compressBound(uLong(data.size()));
  std::vector<uint8_t> out(length);
  EXPECT_EQ(compress2(out.data(), &length, data.data(), uLong(data.size()), 9), Z_OK);
  out.resize(length);
  return out;
}

std::vector<uint8_t> Content() {
  std::vector<uint8_t> content = TextBytes(std::string(3000, 'z') + "Zarlo\r\n");
  std::vector<uint8_t> noise = NoiseBytes(40000, 7);
  content.insert(content.end(), noise.begin(), noise.end());
  return content;
}
}  // namespace

TEST(InflateBlock, WholeStreamComesBackExactly) {
  const std::vector<uint8_t> content = Content();
  const std::vector<uint8_t> stream = ZlibStream(content);
  ASSERT_EQ(stream[0], 0x78);
  ASSERT_EQ(stream[1], 0xDA);
  std::vector<uint8_t> out(kBlockSize);
  uint32_t produced = 0;
  ASSERT_TRUE(InflateBlock(out.data(), kBlockSize, stream.data(), uint32_t(stream.size()), &produced));
  ASSERT_EQ(produced, content.size());
  EXPECT_TRUE(std::equal(content.begin(), content.end(), out.begin()));
  // The same inflater serves the next block.
  const std::vector<uint8_t> empty = ZlibStream({});
  ASSERT_TRUE(InflateBlock(out.data(), kBlockSize, empty.data(), uint32_t(empty.size()), &produced));
  EXPECT_EQ(produced, 0u);
}

TEST(InflateBlock, DamagedStreamsAreRefused) {
  const std::vector<uint8_t> content = Content();
  const std::vector<uint8_t> good = ZlibStream(content);
  struct Case {
    const char* what;
    size_t keep;        // bytes of the stream passed in
    long flipAt;        // byte whose bits are inverted, from the end when negative; 0 for none
    uint32_t capacity;  // room for the output
  } cases[] = {
      {"check sum wrong", good.size(), -1, kBlockSize},
      {"header check wrong", good.size(), 1, kBlockSize},
      {"data damaged", good.size(), long(good.size() / 2), kBlockSize},
      {"cut before its check sum", good.size() - 4, 0, kBlockSize},
      {"cut in the middle", good.size() / 2, 0, kBlockSize},
      {"empty", 0, 0, kBlockSize},
      {"output one byte too small", good.size(), 0, uint32_t(content.size() - 1)},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> stream(good.begin(), good.begin() + long(c.keep));
    if (c.flipAt) stream[size_t(c.flipAt > 0 ? c.flipAt : long(stream.size()) + c.flipAt)] ^= 0xFF;
    std::vector<uint8_t> out(kBlockSize);
    uint32_t produced = 12345;
    EXPECT_FALSE(InflateBlock(out.data(), c.capacity, stream.data(), uint32_t(stream.size()), &produced)) << c.what;
    EXPECT_EQ(produced, 0u) << c.what;
  }
}
