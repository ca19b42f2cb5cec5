/*
 * Tests the package reader, which opens an archive in memory, walks its directory records into
 * gPackage.current and looks entries up by name. Archives come from BuildArchive and are damaged
 * with PokeU32 at header fields: the version at byte 4, the record count at 8 and the directory
 * offset at 12 of the 16-byte header. OpenPackage must succeed before RewindDirectory, NextRecord,
 * ReadRecord or FindEntry give anything. ClosePackage ends every test, clearing gPackage's archive
 * and directory pointers. Shown messages land in the host record, which ResetHostRecord empties
 * before a case checks them.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "archive/package_reader.h"
#include "package_fixture.h"
#include "platform/host_record.h"
#include "platform/text.h"
#include "temp_folder.h"

namespace {
std::vector<FixtureEntry> ThreeEntries() {
  // Names with spaces and backslashes, with the last entry stored by kMethodStored; the walk must
  // return them in this order.
  return {MakeEntry("data root\\audio\\listener filters.data", TextBytes(std::string(3000, 'a'))),
          MakeEntry("UnInstall\\Manifest.txt", TextBytes("x\r\n")),
          MakeEntry("Zarlo.exe", NoiseBytes(500, 7), kMethodStored)};
}

TEST(PackageReader, VersionsOneAndThreeOpenOthersAreRefused) {
  std::vector<uint8_t> archive = BuildArchive(ThreeEntries());
  struct Case {
    uint32_t version;
    bool opens;
  } cases[] = {{1, true}, {2, false}, {3, true}, {4, false}};
  for (const Case& c : cases) {
    ResetHostRecord();
    std::vector<uint8_t> copy = archive;
    PokeU32(copy, 4, c.version);
    // For the single-record form, the archive is cut to its 16-byte header and one 288-byte record
    // is appended. Its data offset of 16 + 288 = 304 points just past the record itself.
    if (c.version == 3) {  // single-record form: one record right after the header
      DirectoryRecord r{};
      strcpy(r.name, "only.bin");
      r.dataOffset = 16 + 288;
      copy.resize(16);
      PutBytes(copy, r);
    }
    EXPECT_EQ(OpenPackage(copy.data(), uint32_t(copy.size())), c.opens) << c.version;
    if (c.opens) {
      EXPECT_TRUE(Host().messages.empty());
    } else {
      ASSERT_EQ(Host().messages.size(), 1u);
      EXPECT_EQ(Host().messages[0], "Unknown compressed file library version.");
    }
    // The single form leaves its one record in gPackage.current straight after OpenPackage,
    // without a NextRecord call.
    if (c.version == 3) {
      EXPECT_STREQ(gPackage.current.name, "only.bin");
    }
    ClosePackage();
  }
}

TEST(PackageReader, WalksRecordsInDirectoryOrder) {
  std::vector<uint8_t> archive = BuildArchive(ThreeEntries());
  ASSERT_TRUE(OpenPackage(archive.data(), uint32_t(archive.size())));
  ASSERT_TRUE(RewindDirectory());
  std::vector<std::string> names;
  while (NextRecord()) names.push_back(gPackage.current.name);
  EXPECT_EQ(names, (std::vector<std::string>{"data root\\audio\\listener filters.data", "UnInstall\\Manifest.txt",
                                             "Zarlo.exe"}));
  // Once past the last record, NextRecord keeps returning false until RewindDirectory.
  EXPECT_FALSE(NextRecord());
  ASSERT_TRUE(RewindDirectory());
  ASSERT_TRUE(NextRecord());
  // The first entry's data begins right after the 16-byte header.
  EXPECT_EQ(gPackage.current.dataOffset, 16u);
  ClosePackage();
}

TEST(PackageReader, EmptyArchiveOpensAndYieldsNothing) {
  std::vector<uint8_t> archive = BuildArchive({});
  ASSERT_TRUE(OpenPackage(archive.data(), uint32_t(archive.size())));
  EXPECT_TRUE(RewindDirectory());
  EXPECT_FALSE(NextRecord());
  // FindEntry returns 0 for not found; no real entry can have data at 0, since the header fills
  // bytes 0 to 15.
  EXPECT_EQ(FindEntry("anything"), 0u);
  ClosePackage();
}

TEST(PackageReader, LookupIgnoresLetterCaseOnly) {
  std::vector<FixtureEntry> entries = ThreeEntries();
  entries.push_back(MakeEntry("zz\\no data", {}));
  std::vector<uint8_t> archive = BuildArchive(entries);
  // The last record starts 288 bytes before the end, and its data offset field is 276 bytes into
  // it. Setting that field to 0 marks the entry as having no data, and lookup then reports it as
  // absent.
  PokeU32(archive, size_t(archive.size() - 288 + 276), 0);  // the last record has no data
  ASSERT_TRUE(OpenPackage(archive.data(), uint32_t(archive.size())));
  struct Case {
    const char* name;
    bool found;
  } cases[] = {
      {"uninstall\\manifest.txt", true}, {"UNINSTALL\\MANIFEST.TXT", true}, {"UnInstall/Manifest.txt", false},
      {"UnInstall\\Manifest.tx", false}, {"zarlo.EXE", true},               {"zz\\no data", false},
  };
  for (const Case& c : cases) {
    uint32_t offset = FindEntry(c.name);
    EXPECT_EQ(offset != 0, c.found) << c.name;
    if (c.found) {
      // A successful lookup leaves the found record in gPackage.current.
      EXPECT_EQ(CompareNoCase(gPackage.current.name, c.name), 0);
    }
  }
  ClosePackage();
}

TEST(PackageReader, DirectoryThatDoesNotFitIsRefused) {
  std::vector<uint8_t> archive = BuildArchive(ThreeEntries());
  struct Case {
    const char* what;
    uint32_t count, offset;
  } cases[] = {
      {"count past the end", 4, 0},
      {"huge count", 0xFFFFFFFFu, 0},
      {"offset past the end", 3, 0xFFFFFF00u},
      {"offset inside the header", 3, 8},
  };
  ArchiveHeader good;
  memcpy(&good, archive.data(), sizeof good);
  for (const Case& c : cases) {
    ResetHostRecord();
    std::vector<uint8_t> copy = archive;
    PokeU32(copy, 8, c.count);
    // An offset of 0 in the table keeps the real directory offset, so the first two cases change
    // only the count.
    PokeU32(copy, 12, c.offset ? c.offset : good.directoryOffset);
    EXPECT_FALSE(OpenPackage(copy.data(), uint32_t(copy.size()))) << c.what;
    ClosePackage();
  }
  // A header cut short fails too, without a message (a short memory read is quiet).
  ResetHostRecord();
  // 10 bytes is less than the 16-byte header.
  EXPECT_FALSE(OpenPackage(archive.data(), 10));
  EXPECT_TRUE(Host().messages.empty());
  ClosePackage();
}

// The directory is read where it lies in the package: no file is made for it, in the temporary folder
// or anywhere else, and a lookup leaves the walk where it was.
TEST(PackageReader, TheDirectoryIsReadInPlaceWithoutAnyFile) {
  TempFolder dir;
  // TMPDIR points at an empty folder, so any temporary file the reader made would be counted
  // there.
  setenv("TMPDIR", dir.path().c_str(), 1);
  std::vector<uint8_t> archive = BuildArchive(ThreeEntries());
  ArchiveHeader header;
  memcpy(&header, archive.data(), sizeof header);
  ASSERT_TRUE(OpenPackage(archive.data(), uint32_t(archive.size())));
  EXPECT_EQ(CountEntries(dir.path()), 0);
  // The directory pointer lies inside the caller's buffer, at the header's directory offset.
  EXPECT_EQ(gPackage.directory, archive.data() + header.directoryOffset);
  ASSERT_TRUE(RewindDirectory());
  ASSERT_TRUE(NextRecord());
  EXPECT_EQ(memcmp(&gPackage.current, archive.data() + header.directoryOffset, sizeof gPackage.current), 0);
  // FindEntry moves gPackage.current to the found record but leaves the walk position alone.
  EXPECT_NE(FindEntry("zarlo.exe"), 0u);
  EXPECT_STREQ(gPackage.current.name, "Zarlo.exe");
  ASSERT_TRUE(NextRecord());  // the walk goes on with its second record
  EXPECT_STREQ(gPackage.current.name, "UnInstall\\Manifest.txt");
  // ReadRecord takes a zero-based index, so record 0 is the first.
  ASSERT_TRUE(ReadRecord(0));
  EXPECT_STREQ(gPackage.current.name, "data root\\audio\\listener filters.data");
  ClosePackage();
  unsetenv("TMPDIR");
  EXPECT_EQ(CountEntries(dir.path()), 0);
  EXPECT_EQ(gPackage.directory, nullptr);
  EXPECT_EQ(gPackage.archive, nullptr);
  EXPECT_FALSE(NextRecord());
  EXPECT_EQ(FindEntry("zarlo.exe"), 0u);
}

// A name that fills its whole field is cut inside it, wherever the record lies.
TEST(PackageReader, ANameWithoutItsEndIsCutInsideItsField) {
  std::vector<uint8_t> archive = BuildArchive(ThreeEntries());
  ArchiveHeader header;
  memcpy(&header, archive.data(), sizeof header);
  const size_t field = header.directoryOffset + 2 * sizeof(DirectoryRecord) + offsetof(DirectoryRecord, name);
  // The third record's whole name field is filled with 'n', leaving no NUL inside it.
  memset(archive.data() + field, 'n', kEntryNameSize);
  ASSERT_TRUE(OpenPackage(archive.data(), uint32_t(archive.size())));
  ASSERT_TRUE(ReadRecord(2));
  // The reader keeps the first kEntryNameSize - 1 bytes and ends them with its own NUL.
  EXPECT_EQ(std::string(gPackage.current.name), std::string(kEntryNameSize - 1, 'n'));
  ClosePackage();
}
}  // namespace
