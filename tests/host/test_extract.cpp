/*
 * Tests extraction of single package entries into a temporary folder. They cover the bytes and
 * time stamps written, lookup by name, the result and message for each kind of damaged block,
 * names that would leave the destination, protected files that are kept, and symbolic links below
 * the destination. The folder maker is tested too. Each test builds an archive in memory and opens
 * it. It then steps through the directory with NextRecord, or looks an entry up by name, and calls
 * ExtractEntry. Finally it closes the package and reads back the files and the messages the host
 * record collected.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "archive/extract.h"
#include "archive/package_reader.h"
#include "package_fixture.h"
#include "platform/host_record.h"
#include "temp_folder.h"

namespace {
const uint64_t kStamp = 0x01DAB2C3D4E5F600ull;  // some day in 2024, whole seconds not required

// Turns the modification time into the stamp's units: 100-nanosecond ticks plus a fixed offset. A
// file modified at second 1, nanosecond 500, gives 10000005 plus the offset, which compares
// directly with kStamp.
uint64_t ModifiedTime(const std::string& path) {
  struct stat st;
  stat(path.c_str(), &st);
  return uint64_t(st.st_mtim.tv_sec) * 10000000ull + uint64_t(st.st_mtim.tv_nsec) / 100 + 116444736000000000ull;
}

// Opens the archive, extracts entry `index` by walking to it, returns ExtractEntry's result.
bool ExtractIndex(std::vector<uint8_t>& archive, size_t index, const TempFolder& dir, const char* const* skip = nullptr,
                  int skipCount = 0) {
  EXPECT_TRUE(OpenPackage(archive.data(), uint32_t(archive.size())));
  RewindDirectory();
  // NextRecord runs index + 1 times after the rewind, so index 0 stops on the first record.
  for (size_t i = 0; i <= index; ++i) EXPECT_TRUE(NextRecord());
  bool ok = ExtractEntry(nullptr, dir.windows().c_str(), skip, skipCount);
  ClosePackage();
  return ok;
}

TEST(Extract, WritesStoredZlibAndEmptyEntriesWithTheirTimeStamp) {
  TempFolder dir;
  std::vector<uint8_t> mp3 = NoiseBytes(2374776, 3);
  std::vector<uint8_t> text = TextBytes(std::string(70000, 'z') + "end");
  std::vector<FixtureEntry> entries = {
      MakeEntry("data root\\audio\\music\\menus\\main menu.mp3", mp3, kMethodZlib, kStamp),
      MakeEntry("data root\\empty.cfg", {}, kMethodZlib, kStamp),
      MakeEntry("Zarlo.exe", NoiseBytes(4000, 9), kMethodStored, kStamp),
      MakeEntry("notes.txt", text, kMethodZlib, kStamp),
  };
  std::vector<uint8_t> archive = BuildArchive(entries);
  ASSERT_TRUE(OpenPackage(archive.data(), uint32_t(archive.size())));
  RewindDirectory();
  for (const FixtureEntry& e : entries) {
    ASSERT_TRUE(NextRecord());
    EXPECT_TRUE(ExtractEntry(nullptr, dir.windows().c_str(), nullptr, 0)) << e.name;
  }
  ClosePackage();
  EXPECT_TRUE(Host().messages.empty());
  // 2374776 = 2 × 1048576 + 277624: two full blocks, and a third block holding the rest.
  EXPECT_EQ(entries[0].blocks.size(), 3u);
  EXPECT_EQ(entries[0].blocks[2].data.size(), 277624u);
  EXPECT_EQ(ReadAll(dir / "data root/audio/music/menus/main menu.mp3"), std::string(mp3.begin(), mp3.end()));
  EXPECT_EQ(ReadAll(dir / "data root/empty.cfg"), "");
  EXPECT_EQ(ReadAll(dir / "notes.txt"), std::string(text.begin(), text.end()));
  for (const char* f : {"data root/audio/music/menus/main menu.mp3", "data root/empty.cfg", "Zarlo.exe"})
    EXPECT_EQ(ModifiedTime(dir / f), kStamp) << f;
}

TEST(Extract, ByNameFindsTheEntryOrReportsIt) {
  TempFolder dir;
  std::vector<uint8_t> archive = BuildArchive({MakeEntry("UnInstall\\Manifest.txt", TextBytes("a\r\n"))});
  ASSERT_TRUE(OpenPackage(archive.data(), uint32_t(archive.size())));
  // The lookup ignores letter case but not the separator. The forward-slash name is not found, and
  // the 261-character name is refused as too long. These give the two messages below, in that
  // order.
  EXPECT_TRUE(ExtractEntry("uninstall\\manifest.txt", dir.windows().c_str(), nullptr, 0));
  EXPECT_FALSE(ExtractEntry("UnInstall/Manifest.txt", dir.windows().c_str(), nullptr, 0));
  EXPECT_FALSE(ExtractEntry(std::string(261, 'n').c_str(), dir.windows().c_str(), nullptr, 0));
  ClosePackage();
  // The file takes the entry's own spelling, not the spelling asked for.
  EXPECT_EQ(ReadAll(dir / "UnInstall/Manifest.txt"), "a\r\n");
  EXPECT_EQ(Host().messages, (std::vector<std::string>{
                                 "Could not locate the file in the compressed file library.",
                                 "The filename is too large for the compressed file structures to manage.",
                             }));
}

// Each damaged block shows its message and fails the entry: a damaged file is never counted as installed.
TEST(Extract, DamagedBlocksFailTheEntry) {
  std::vector<uint8_t> content = TextBytes(std::string(5000, 'q'));
  // kData is no header offset. Below it becomes 16 + 4: four bytes into the block's data, past the
  // 16-byte header.
  constexpr size_t kData = 99;  // the first bytes of the block's stream, after the zlib header
  // Going by the cases, the header holds the id at 0, the compressed length at 4, the uncompressed
  // length at 8 and the method at 12.
  struct Poke {
    size_t field;  // offset inside the block header, or kData
    uint32_t value;
  };
  // "inflates short" claims 5001 bytes for 5000 bytes of content, so the inflated stream falls one
  // byte short of its claim.
  struct Case {
    const char* what;
    std::vector<Poke> pokes;
    const char* message;
  } cases[] = {
      {"bad id", {{0, 0x33333334}}, "Bad compressed block ID found in the compressed file library."},
      {"unknown method", {{12, 1}}, "Unknown compression method use in the compressed file library."},
      {"compressed too long", {{4, 1048577}}, "Bad compressed block size found in the compressed file library."},
      {"uncompressed too long", {{8, 0x7FFFFFFF}}, "Bad compressed block size found in the compressed file library."},
      {"inflates short", {{8, 5001}}, "Bad LZW compression information found in the compressed file library."},
      {"corrupt stream", {{kData, 0xFFFFFFFF}}, "Bad LZW compression information found in the compressed file library."},
      // The inflater gives nothing for a stream it refuses: a block that claims to hold nothing must
      // still be refused for its stream, not passed for its length.
      {"corrupt stream that claims no bytes", {{8, 0}, {kData, 0xFFFFFFFF}},
       "Bad LZW compression information found in the compressed file library."},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    std::vector<uint8_t> archive = BuildArchive({MakeEntry("a.bin", content), MakeEntry("b.bin", content)});
    uint32_t block = EntryDataOffset(archive, 0);
    for (const Poke& p : c.pokes) PokeU32(archive, block + (p.field == kData ? 16 + 4 : p.field), p.value);
    EXPECT_FALSE(ExtractIndex(archive, 0, dir)) << c.what;
    EXPECT_EQ(Host().messages, std::vector<std::string>{c.message}) << c.what;
    EXPECT_FALSE(PathExists(dir / "a.bin")) << c.what << ": a damaged entry leaves no file that looks installed";
  }
}

TEST(Extract, StoredBlockWhoseLengthsDisagreeIsRefused) {
  TempFolder dir;
  std::vector<uint8_t> archive = BuildArchive({MakeEntry("s.bin", NoiseBytes(64, 1), kMethodStored)});
  // Offset 8 is the uncompressed length: it now claims 65 against 64 stored bytes, and the block
  // is refused for its size.
  PokeU32(archive, EntryDataOffset(archive, 0) + 8, 65);
  EXPECT_FALSE(ExtractIndex(archive, 0, dir));
  EXPECT_EQ(Host().messages,
            std::vector<std::string>{"Bad compressed block size found in the compressed file library."});
}

TEST(Extract, ATruncatedArchiveFailsQuietlyInTheMemoryRead) {
  TempFolder dir;
  std::vector<uint8_t> archive = BuildArchive({MakeEntry("n.bin", NoiseBytes(3000, 5), kMethodStored)});
  // Point the record's data past the end of the archive.
  ArchiveHeader h;
  memcpy(&h, archive.data(), sizeof h);
  // Offset 276 in the first directory record holds the entry's data offset, here set 100 bytes
  // past the archive's end. The read fails with no message shown.
  PokeU32(archive, h.directoryOffset + 276, uint32_t(archive.size()) + 100);
  EXPECT_FALSE(ExtractIndex(archive, 0, dir));
  EXPECT_TRUE(Host().messages.empty());
}

TEST(Extract, HostileNamesNeverLeaveTheDestination) {
  const char* names[] = {"..\\escape.txt", "data\\..\\..\\escape.txt", "\\rooted.txt", "C:\\drive.txt",
                         "data/../../escape.txt", "..", "a\\..", "/rooted.txt"};
  for (const char* name : names) {
    // Dest lies inside outer, so a name that climbs one level would put escape.txt in outer, where
    // the check below looks.
    TempFolder outer;
    ASSERT_EQ(mkdir((outer / "dest").c_str(), 0755), 0);
    std::vector<uint8_t> archive = BuildArchive({MakeEntry(name, TextBytes("x"))});
    ASSERT_TRUE(OpenPackage(archive.data(), uint32_t(archive.size())));
    RewindDirectory();
    ASSERT_TRUE(NextRecord());
    std::string dest = outer.windows() + "dest\\";
    EXPECT_FALSE(ExtractEntry(nullptr, dest.c_str(), nullptr, 0)) << name;
    ClosePackage();
    EXPECT_EQ(Host().messages, std::vector<std::string>{"Could not locate the file in the compressed file library."})
        << name;
    EXPECT_FALSE(PathExists(outer / "escape.txt")) << name;
    // Cleared each round so that the next name's message list starts empty.
    ResetHostRecord();
  }
}

TEST(Extract, DestinationPathThatDoesNotFitIsRefused) {
  TempFolder dir;
  std::string name = std::string(250, 'n');
  std::vector<uint8_t> archive = BuildArchive({MakeEntry(name, TextBytes("x"))});
  // The name alone is shorter than the 261 characters refused above. Joined to the destination,
  // though, it no longer fits, and the message is the one for a name too long.
  EXPECT_FALSE(ExtractIndex(archive, 0, dir));
  EXPECT_EQ(Host().messages,
            std::vector<std::string>{"The filename is too large for the compressed file structures to manage."});
}

TEST(Extract, ExistingFilesInProtectedFoldersAreKept) {
  const char* const skip[] = {"data root\\gallery configurations\\", "data root\\gallery templates\\",
                              "data root\\system\\lighting\\static lighting\\"};
  struct Case {
    const char* name;
    bool existing;
    bool kept;
  } cases[] = {
      {"data root\\gallery templates\\frame.tpl", true, true},
      {"DATA ROOT\\Gallery Templates\\frame.tpl", true, true},  // the match ignores letter case
      {"data root\\system\\lighting\\static lighting\\sun.lit", true, true},
      {"data root\\gallery templates\\new.tpl", false, false},  // not there yet: written
      {"data root\\audio\\other.dat", true, false},              // not protected: overwritten
  };
  for (const Case& c : cases) {
    TempFolder dir;
    std::string posix = c.name;
    for (char& ch : posix)
      if (ch == '\\') ch = '/';
    if (c.existing) {
      std::string folder = posix.substr(0, posix.rfind('/'));
      ASSERT_EQ(std::system(("mkdir -p '" + (dir / folder) + "'").c_str()), 0);
      WriteAll(dir / posix, "user's own");
    }
    std::vector<uint8_t> archive = BuildArchive({MakeEntry(c.name, TextBytes("from the package"))});
    // Keeping an existing file still counts as a successful extraction, so the result is true in
    // every case.
    EXPECT_TRUE(ExtractIndex(archive, 0, dir, skip, 3)) << c.name;
    EXPECT_EQ(ReadAll(dir / posix), c.kept ? "user's own" : "from the package") << c.name;
  }
}

// A link below the destination would carry the write outside: the entry fails with the file layer's
// message naming the file, and nothing outside changes. An entry in the folder that the entry before it
// went into is checked as well as the first.
TEST(Extract, NeverWritesThroughALink) {
  struct Case {
    const char* what;
    const char* link;    // below the destination
    const char* target;  // below the outside folder ("" for the folder itself)
    const char* entry;
    const char* before;  // an entry extracted first in the same open package, or null
  };
  const Case cases[] = {
      {"a folder of the entry's path", "data root/audio", "", "data root\\audio\\theme.wav", nullptr},
      {"a folder above folders still to be made", "data root", "", "data root\\audio\\new\\theme.wav", nullptr},
      {"the entry's own name", "readme.txt", "doc.txt", "readme.txt", nullptr},
      {"the entry's own name after one in its folder", "data root/audio/theme.wav", "theme.wav",
       "data root\\audio\\theme.wav", "data root\\audio\\before.wav"},
  };
  for (const Case& c : cases) {
    TempFolder dir, outside;
    WriteAll(outside / "doc.txt", "the user's");
    WriteAll(outside / "theme.wav", "the user's too");
    std::string link = dir / c.link;
    // Makes the folders above the link, so a link such as data root/audio/theme.wav has a folder
    // to sit in.
    std::system(("mkdir -p \"$(dirname '" + link + "')\"").c_str());
    std::string target = *c.target ? outside / c.target : outside.path();
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0) << c.what;
    std::vector<FixtureEntry> entries;
    if (c.before) entries.push_back(MakeEntry(c.before, TextBytes("written")));
    entries.push_back(MakeEntry(c.entry, TextBytes("from the package")));
    std::vector<uint8_t> archive = BuildArchive(entries);
    ResetHostRecord();
    ASSERT_TRUE(OpenPackage(archive.data(), uint32_t(archive.size())));
    RewindDirectory();
    for (size_t i = 0; i < entries.size(); ++i) {
      ASSERT_TRUE(NextRecord());
      // Every entry but the last succeeds; the last one meets the link and fails.
      EXPECT_EQ(ExtractEntry(nullptr, dir.windows().c_str(), nullptr, 0), i + 1 < entries.size()) << c.what;
    }
    ClosePackage();
    // The message names the destination text followed by the entry name as written, backslashes
    // included.
    std::string path = dir.windows() + c.entry;
    EXPECT_EQ(Host().messages,
              std::vector<std::string>{"Could not create a file that was asked for.\n\nThe file is called " + path})
        << c.what;
    EXPECT_EQ(ReadAll(outside / "doc.txt"), "the user's") << c.what;
    EXPECT_EQ(ReadAll(outside / "theme.wav"), "the user's too") << c.what;
    // These would appear if folders were made through a link: with data root pointing outside,
    // data root\audio\new\theme.wav would make outside/audio/new.
    EXPECT_FALSE(PathExists(outside / "new")) << c.what;
    EXPECT_FALSE(PathExists(outside / "audio")) << c.what;
  }
}

TEST(CreateFolderPath, FileAndFolderModes) {
  TempFolder dir;
  std::string base = dir.windows();
  // File mode makes only the folders above the last part of the path.
  EXPECT_TRUE(CreateFolderPath((base + "one\\two\\three\\file.txt").c_str(), FolderMode::File));
  EXPECT_TRUE(PathExists(dir / "one/two/three"));
  EXPECT_FALSE(PathExists(dir / "one/two/three/file.txt"));
  // Parent exists: nothing to do.
  EXPECT_TRUE(CreateFolderPath((base + "one\\two\\three\\other.txt").c_str(), FolderMode::File));
  // Folder mode creates the folder itself; an existing folder is fine.
  EXPECT_TRUE(CreateFolderPath((base + "four\\five").c_str(), FolderMode::Folder));
  EXPECT_TRUE(PathExists(dir / "four/five"));
  EXPECT_TRUE(CreateFolderPath((base + "four\\five").c_str(), FolderMode::Folder));
  // A path over a file cannot be made.
  WriteAll(dir / "plain", "x");
  // A file standing where a folder must go fails the call, and the folder maker adds no message of
  // its own.
  EXPECT_FALSE(CreateFolderPath((base + "plain\\sub").c_str(), FolderMode::Folder));
  EXPECT_TRUE(Host().messages.empty());
}
}  // namespace
