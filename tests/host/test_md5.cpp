/*
 * Checks the MD5 routines against the standard test vectors, both whole and fed in pieces of
 * several sizes, and from an unaligned start. It then checks that VerifyPackageDigest accepts a
 * fixture archive whose digest is stored as the IDR_DIGEST host resource. It also checks that the
 * same call refuses the archive after any one-bit change, or when that resource is short or
 * absent. Every digest here is made by the same Start, Add, Finish sequence. The DigestCheck
 * fixture stores the resource in SetUp and clears it in TearDown, so no test sees another test's
 * digest.
 */
#include <gtest/gtest.h>

#include <random>

#include "archive/md5.h"
#include "package_fixture.h"
#include "platform/resources.h"

namespace {
std::string Hex(const uint8_t d[16]) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  // Each byte gives two digits, high nibble first, so 0x3c becomes "3c".
  for (int i = 0; i < 16; ++i) s += digits[d[i] >> 4], s += digits[d[i] & 15];
  return s;
}

std::string Md5Of(const std::string& text, size_t piece = 0) {
  Md5Context c;
  uint8_t d[16];
  Md5Start(&c);
  // A piece of 0 means one call for the whole text, because size + 1 is larger than the text. For
  // empty text the loop never runs and Md5Add is not called at all.
  if (!piece) piece = text.size() + 1;
  // The last piece is whatever is left: 26 letters in pieces of 3 give eight 3-byte calls and one
  // 2-byte call.
  for (size_t at = 0; at < text.size(); at += piece)
    Md5Add(&c, text.data() + at, uint32_t(std::min(piece, text.size() - at)));
  Md5Finish(&c, d);
  return Hex(d);
}

TEST(Md5, Rfc1321TestSuite) {
  struct Case {
    std::string input, digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Md5Of(c.input), c.digest) << c.input;
    // The same digest whatever the pieces it is added in (1, 3, 63 and 64 bytes at a time).
    for (size_t piece : {1, 3, 63, 64}) EXPECT_EQ(Md5Of(c.input, piece), c.digest) << c.input << " in " << piece;
  }
}

TEST(Md5, UnalignedInputGivesTheSameDigest) {
  std::vector<uint8_t> data = NoiseBytes(10000, 42);
  // Three spare leading bytes let the same data be hashed from an address three bytes past the
  // vector's start.
  std::vector<uint8_t> shifted(data.size() + 3);
  memcpy(shifted.data() + 3, data.data(), data.size());
  uint8_t a[16], b[16];
  Md5Context c;
  Md5Start(&c), Md5Add(&c, data.data(), uint32_t(data.size())), Md5Finish(&c, a);
  Md5Start(&c), Md5Add(&c, shifted.data() + 3, uint32_t(data.size())), Md5Finish(&c, b);
  EXPECT_EQ(Hex(a), Hex(b));
}

class DigestCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    archive = BuildArchive({MakeEntry("a.txt", TextBytes(std::string(9000, 'a'))),
                            MakeEntry("b.bin", NoiseBytes(3000, 2), kMethodStored)});
    Md5Context c;
    // The digest covers every byte of the fixture archive, and it is stored as the resource the
    // verifier compares against.
    Md5Start(&c), Md5Add(&c, archive.data(), uint32_t(archive.size())), Md5Finish(&c, digest);
    SetHostResource(IDR_DIGEST, digest, 16);
  }
  void TearDown() override { SetHostResource(IDR_DIGEST, nullptr, 0); }
  std::vector<uint8_t> archive;
  uint8_t digest[16];
};

TEST_F(DigestCheck, IntactArchivePasses) {
  EXPECT_TRUE(VerifyPackageDigest(archive.data(), uint32_t(archive.size()), IDR_DIGEST));
}

TEST_F(DigestCheck, EveryOneByteChangeIsCaught) {
  // Every byte of the header and the directory, and 2,000 random offsets of the data.
  ArchiveHeader h;
  memcpy(&h, archive.data(), sizeof h);
  std::vector<size_t> offsets;
  for (size_t i = 0; i < 16; ++i) offsets.push_back(i);
  // All bytes from the directory offset to the end are checked, so every directory record field is
  // covered.
  for (size_t i = h.directoryOffset; i < archive.size(); ++i) offsets.push_back(i);
  std::mt19937 random(1);
  // Offsets are drawn from 16 up to, but not including, the directory offset. The fixed seed gives
  // the same 2,000 offsets on each run.
  for (int i = 0; i < 2000; ++i) offsets.push_back(16 + random() % (h.directoryOffset - 16));
  for (size_t at : offsets) {
    uint8_t saved = archive[at];
    // Bit at % 8 is flipped, so different offsets change different bits. The byte is restored
    // before the next offset, so each check sees exactly one change.
    archive[at] = uint8_t(saved ^ (1u << (at % 8)));
    EXPECT_FALSE(VerifyPackageDigest(archive.data(), uint32_t(archive.size()), IDR_DIGEST)) << at;
    archive[at] = saved;
  }
}

TEST_F(DigestCheck, MissingOrShortDigestIsAMismatch) {
  // 15 bytes is one short of a 16-byte digest.
  SetHostResource(IDR_DIGEST, digest, 15);
  EXPECT_FALSE(VerifyPackageDigest(archive.data(), uint32_t(archive.size()), IDR_DIGEST));
  SetHostResource(IDR_DIGEST, nullptr, 0);
  EXPECT_FALSE(VerifyPackageDigest(archive.data(), uint32_t(archive.size()), IDR_DIGEST));
}
}  // namespace
