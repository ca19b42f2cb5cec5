// The package's shape: a package the reader can walk to its last block passes; one whose header,
// directory or blocks run past its end fails, so the install run refuses it before writing a file.
#include <gtest/gtest.h>

#include "archive/package_shape.h"
#include "package_fixture.h"

namespace {
// The second entry has the longer name, so longestName must come from a record other than the
// first.
std::vector<uint8_t> TwoEntries() {
  return BuildArchive({MakeEntry("a.txt", TextBytes("alpha")),
                       MakeEntry("data root\\audio\\a somewhat longer name.wav", NoiseBytes(3000, 7), kMethodStored)});
}

// The header is copied out rather than cast, because the vector's data need not be aligned for
// ArchiveHeader.
uint32_t DirectoryOffset(const std::vector<uint8_t>& archive) {
  ArchiveHeader h;
  memcpy(&h, archive.data(), sizeof h);
  return h.directoryOffset;
}
}  // namespace

TEST(PackageShape, AWholePackageGivesItsLongestName) {
  std::vector<uint8_t> archive = TwoEntries();
  // The check must overwrite this starting value.
  PackageShape shape{99};
  ASSERT_TRUE(CheckPackageShape(archive.data(), uint32_t(archive.size()), &shape));
  EXPECT_EQ(shape.longestName, strlen("data root\\audio\\a somewhat longer name.wav"));

  std::vector<uint8_t> single = BuildArchive({MakeEntry("only.bin", TextBytes("x"))}, kArchiveVersionSingle);
  // The single-record form has its record right after the header: move it there.
  ArchiveHeader h;
  memcpy(&h, single.data(), sizeof h);
  // The fixture puts the directory after the data, but the single form needs its record at byte
  // 16. So the header is kept, the record is placed behind it with its data offset set to 16 +
  // 288, and the data follows.
  std::vector<uint8_t> moved(single.begin(), single.begin() + sizeof h);
  DirectoryRecord r;
  memcpy(&r, single.data() + h.directoryOffset, sizeof r);
  std::vector<uint8_t> data(single.begin() + sizeof h, single.begin() + h.directoryOffset);
  r.dataOffset = uint32_t(sizeof h + sizeof r);
  PutBytes(moved, r);
  moved.insert(moved.end(), data.begin(), data.end());
  ASSERT_TRUE(CheckPackageShape(moved.data(), uint32_t(moved.size()), &shape));
  EXPECT_EQ(shape.longestName, strlen("only.bin"));
}

TEST(PackageShape, RefusesWhatRunsPastTheEnd) {
  struct Case {
    const char* what;
    void (*damage)(std::vector<uint8_t>&);
  };
  // Record fields are reached from the directory offset: +288 is the second record, +272 inside a
  // record is poked to make more blocks than the data holds, and +276 is the data offset. Setting
  // the second record's data offset to 8 bytes before the end leaves no room for its block header.
  const Case cases[] = {
      {"cut inside the header", [](std::vector<uint8_t>& a) { a.resize(10); }},
      {"unknown version", [](std::vector<uint8_t>& a) { PokeU32(a, 4, 2); }},
      {"one record more than the directory holds",
       [](std::vector<uint8_t>& a) { PokeU32(a, 8, 3); }},
      {"directory offset inside the header", [](std::vector<uint8_t>& a) { PokeU32(a, 12, 8); }},
      {"directory offset past the end",
       [](std::vector<uint8_t>& a) { PokeU32(a, 12, uint32_t(a.size() + 1)); }},
      {"a block header past the end",
       [](std::vector<uint8_t>& a) { PokeU32(a, DirectoryOffset(a) + 288 + 276, uint32_t(a.size() - 8)); }},
      {"a block's data past the end",
       [](std::vector<uint8_t>& a) { PokeU32(a, EntryDataOffset(a, 1) + 4, uint32_t(a.size())); }},
      {"more blocks than the data holds",
       [](std::vector<uint8_t>& a) { PokeU32(a, DirectoryOffset(a) + 288 + 272, 0xFFFFFFFF); }},
      {"a single record cut short",
       [](std::vector<uint8_t>& a) {
         // Declares the single-record form but keeps only 100 bytes after the header, which is
         // less than one 288-byte record.
         PokeU32(a, 4, kArchiveVersionSingle);
         a.resize(sizeof(ArchiveHeader) + 100);
       }},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> archive = TwoEntries();
    c.damage(archive);
    EXPECT_FALSE(CheckPackageShape(archive.data(), uint32_t(archive.size()), nullptr)) << c.what;
  }
  // A null archive of size 0 is refused as well.
  EXPECT_FALSE(CheckPackageShape(nullptr, 0, nullptr));
}

TEST(PackageShape, AnEntryWithoutDataIsLeftToTheReader) {
  std::vector<uint8_t> archive = TwoEntries();
  // The first record's data offset at +276 is set to 0. The shape check still passes, because
  // lookup treats such an entry as absent.
  PokeU32(archive, DirectoryOffset(archive) + 276, 0);  // data offset 0: "no entry"
  EXPECT_TRUE(CheckPackageShape(archive.data(), uint32_t(archive.size()), nullptr));
}
