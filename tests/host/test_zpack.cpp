// The packer: a generated game folder goes through build, verify and the installer's own extraction and
// comes back byte for byte; the archive's bytes are checked against the format directly.
#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "archive/format.h"
#include "archive/md5.h"
#include "package_fixture.h"
#include "temp_folder.h"
#include "tools/zpack/block_compress.h"
#include "tools/zpack/command_line.h"
#include "tools/zpack/game_folder.h"
#include "tools/zpack/inspect.h"
#include "tools/zpack/pack.h"
#include "tools/zpack/package_file.h"
#include "tools/zpack/pe_resources.h"
#include "tools/zpack/unpack.h"

namespace {
const int64_t kBase = 1773489600;  // 2026-03-14 12:00:00 UTC

// FILETIME of a Unix time, worked out here on its own: 100 ns steps since 1601-01-01.
uint64_t ExpectedFileTime(int64_t seconds, long nanoseconds) {
  // 11644473600 is the number of seconds between the FILETIME epoch and the Unix epoch.
  // Nanoseconds are cut to whole 100 ns ticks, so 500 ns gives 5 ticks and 99 ns gives none.
  return uint64_t(seconds + 11644473600ll) * 10000000ull + uint64_t(nanoseconds) / 100;
}

// Creates each parent folder of a file path in turn and ignores mkdir failures, so folders that
// already exist are fine. Starting the search at 1 skips the leading slash of an absolute path.
// The last part, the file itself, is never made a folder.
void MakeFolders(const std::string& path) {
  for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
    mkdir(path.substr(0, at).c_str(), 0755);
}

void PutFile(const std::string& root, const std::string& relative, const std::string& bytes, int64_t seconds,
             long nanoseconds = 0) {
  std::string path = root + "/" + relative;
  MakeFolders(path);
  WriteAll(path, bytes);
  // Access time and modification time are set to the same instant; the round-trip test compares
  // the extracted files' modification time with it.
  struct timespec times[2] = {{time_t(seconds), nanoseconds}, {time_t(seconds), nanoseconds}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// The fixture's noise bytes for a seed, as a string. The same seed always gives the same bytes,
// which the link and command-line tests rely on when they compare extracted files.
std::string Noise(size_t n, uint32_t seed) {
  std::vector<uint8_t> v = NoiseBytes(n, seed);
  return std::string(v.begin(), v.end());
}

// Numbered CRLF lines are repeated until there are at least n bytes, then cut to exactly n. Such
// text shrinks well, which the zlib checks rely on.
std::string Prose(size_t n) {
  std::string text;
  for (int line = 0; text.size() < n; ++line)
    text += "Line " + std::to_string(line) + ": the ferryman crosses the grey river at dusk.\r\n";
  return text.substr(0, n);
}

struct SampleFile {
  const char* path;   // below the game folder, forward slashes
  std::string bytes;
  int64_t seconds;
  long nanoseconds;
};

// A small game: random and text data, an empty file, a file of three blocks, names that sort differently
// with and without case, and a stale manifest (the newest file) that the packer must replace.
std::vector<SampleFile> SampleGame() {
  // The nanosecond parts, 123456700 and 500, are whole multiples of 100 because FILETIME keeps 100
  // ns ticks, and extraction is expected to restore them exactly. The 2374776-byte mp3 is 2 ×
  // 1048576 + 277624, which makes three blocks.
  return {
      {"Zarlo.exe", Noise(5000, 1), kBase + 10, 0},
      {"data root/audio/music/menus/main menu.mp3", Noise(2374776, 2), kBase + 20, 0},
      {"data root/text/Story.txt", Prose(200000), kBase + 30, 123456700},
      {"data root/empty.cfg", "", kBase + 40, 0},
      {"data root/_first.dat", "x", kBase + 5, 0},
      {"data root/Beta.txt", Prose(3000), kBase + 6, 0},
      {"data root/alpha.txt", Prose(2000), kBase + 7, 0},
      {"UnInstall/Uninstall.exe", Noise(3000, 3), kBase + 50, 500},
  };
}

// The directory order of SampleGame, worked out by hand: ASCII letters folded to lower case, so '_'
// (0x5F) comes before the letters.
const std::vector<std::string> kSampleOrder = {
    "data root\\_first.dat",
    "data root\\alpha.txt",
    "data root\\audio\\music\\menus\\main menu.mp3",
    "data root\\Beta.txt",
    "data root\\empty.cfg",
    "data root\\text\\Story.txt",
    "UnInstall\\Manifest.txt",
    "UnInstall\\Uninstall.exe",
    "Zarlo.exe",
};

void WriteSampleGame(const std::string& root) {
  for (const SampleFile& f : SampleGame()) PutFile(root, f.path, f.bytes, f.seconds, f.nanoseconds);
  // The stale manifest is spelled MANIFEST.txt, so it differs only in case from the
  // UnInstall\Manifest.txt the packer writes. It is newer than every other file, so the tests can
  // see that it is neither packed nor counted for the manifest's time.
  PutFile(root, "UnInstall/MANIFEST.txt", "stale list\r\n", kBase + 1000);
}

std::string WindowsName(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

// A threads value of 0 is passed through unchanged; the worker test compares it with other counts.
// When the caller wants no summary, it goes to a local that is thrown away.
bool Build(const std::string& game, const std::string& out, const std::string& digest, std::string* error,
           unsigned threads = 0, PackSummary* summary = nullptr) {
  PackOptions options;
  options.gameDir = game.c_str();
  options.output = out.c_str();
  options.digest = digest.c_str();
  options.threads = threads;
  PackSummary local;
  return BuildPackage(options, summary ? summary : &local, error);
}

struct Parsed {
  ArchiveHeader header;
  std::vector<DirectoryRecord> records;
};

// Copies the header and the whole directory raw, with no bounds checks, so it is used only on
// archives the packer or the fixture just built. The directory is entryCount records starting at
// directoryOffset.
Parsed Parse(const std::string& archive) {
  Parsed p;
  memcpy(&p.header, archive.data(), sizeof p.header);
  p.records.resize(p.header.entryCount);
  memcpy(p.records.data(), archive.data() + p.header.directoryOffset, p.records.size() * sizeof(DirectoryRecord));
  return p;
}

// Walks a record's blocks from its data offset. Each block is a header followed by
// compressedLength payload bytes, so the next header starts right after them. blockCount gives the
// number of blocks.
std::vector<BlockHeader> Blocks(const std::string& archive, const DirectoryRecord& r) {
  std::vector<BlockHeader> blocks;
  size_t at = r.dataOffset;
  for (uint32_t i = 0; i < r.blockCount; ++i) {
    BlockHeader h;
    memcpy(&h, archive.data() + at, sizeof h);
    blocks.push_back(h);
    at += sizeof h + h.compressedLength;
  }
  return blocks;
}

// Finds a record by exact, case-sensitive name with backslashes, or returns null when there is
// none.
const DirectoryRecord* Record(const Parsed& p, const std::string& name) {
  for (const DirectoryRecord& r : p.records)
    if (name == r.name) return &r;
  return nullptr;
}

// Returns the 16 raw digest bytes, not hex text. That is the form the packer writes to its digest
// file and the form the tests compare against.
std::string Md5Hex(const std::string& bytes) {
  Md5Context c;
  uint8_t d[16];
  Md5Start(&c);
  Md5Add(&c, bytes.data(), uint32_t(bytes.size()));
  Md5Finish(&c, d);
  return std::string(reinterpret_cast<char*>(d), 16);
}

// Runs the packer's command line with these arguments; its exit status.
int RunZpackWith(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  return RunZpack(int(args.size()), argv.data());
}

std::string JoinedLines(const std::vector<std::string>& names) {
  std::string text;
  // Every name, the last included, ends with CRLF, which is how the written manifest is expected
  // to read.
  for (const std::string& n : names) text += n + "\r\n";
  return text;
}

TEST(Zpack, ArchiveHoldsTheFolderInTheFormatsOwnLayout) {
  TempFolder game, out;
  WriteSampleGame(game.path());
  std::string error;
  PackSummary summary;
  ASSERT_TRUE(Build(game.path(), out / "package.bin", out / "package.md5", &error, 0, &summary)) << error;
  std::string archive = ReadAll(out / "package.bin");
  Parsed p = Parse(archive);

  EXPECT_EQ(p.header.magic, kArchiveMagic);
  EXPECT_EQ(p.header.version, 1u);
  ASSERT_EQ(p.header.entryCount, kSampleOrder.size());
  // The directory comes last in the archive: its offset plus entryCount fixed-size records must
  // equal the file size.
  EXPECT_EQ(archive.size(), p.header.directoryOffset + kSampleOrder.size() * sizeof(DirectoryRecord));
  EXPECT_EQ(summary.archiveBytes, archive.size());
  EXPECT_EQ(ReadAll(out / "package.md5"), Md5Hex(archive));

  // Entry data start right after the header and follow one another in directory order. So each
  // dataOffset must equal the running sum of the earlier storedSize values, and the final sum must
  // reach the directory.
  uint32_t expectedOffset = sizeof(ArchiveHeader);
  for (size_t i = 0; i < p.records.size(); ++i) {
    const DirectoryRecord& r = p.records[i];
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.name, kSampleOrder[i]);
    EXPECT_EQ(r.magic, kRecordMagic);
    EXPECT_EQ(r.reserved, 0u);
    // Every byte after the name up to the end of the fixed name field must be zero, so the archive
    // bytes depend on the name alone.
    for (size_t at = strlen(r.name); at < kEntryNameSize; ++at) ASSERT_EQ(r.name[at], 0) << at;
    EXPECT_EQ(r.dataOffset, expectedOffset);  // no gaps, in directory order
    uint32_t occupied = 0;
    for (const BlockHeader& b : Blocks(archive, r)) {
      EXPECT_EQ(b.id, kBlockId);
      occupied += sizeof b + b.compressedLength;
    }
    // storedSize counts the block headers as well as their payloads.
    EXPECT_EQ(r.storedSize, occupied);
    expectedOffset += r.storedSize;
  }
  EXPECT_EQ(expectedOffset, p.header.directoryOffset);

  for (const SampleFile& f : SampleGame()) {
    const DirectoryRecord* r = Record(p, WindowsName(f.path));
    ASSERT_NE(r, nullptr) << f.path;
    EXPECT_EQ(RecordTime(*r), ExpectedFileTime(f.seconds, f.nanoseconds)) << f.path;
  }
  // The manifest carries the newest time of the packed files; the stale one it replaces does not count.
  EXPECT_EQ(RecordTime(*Record(p, "UnInstall\\Manifest.txt")), ExpectedFileTime(kBase + 50, 500));

  // Block cutting and the stored-or-zlib choice.
  std::vector<BlockHeader> mp3 = Blocks(archive, *Record(p, "data root\\audio\\music\\menus\\main menu.mp3"));
  ASSERT_EQ(mp3.size(), 3u);
  // 2374776 bytes cut into 1048576-byte blocks give two full blocks, with 2374776 − 2097152 =
  // 277624 bytes left for the third.
  EXPECT_EQ(mp3[0].uncompressedLength, 1048576u);
  EXPECT_EQ(mp3[1].uncompressedLength, 1048576u);
  EXPECT_EQ(mp3[2].uncompressedLength, 277624u);
  for (const BlockHeader& b : mp3) {
    EXPECT_EQ(b.method, kMethodStored);  // random bytes do not shrink
    EXPECT_EQ(b.compressedLength, b.uncompressedLength);
  }
  const DirectoryRecord* empty = Record(p, "data root\\empty.cfg");
  EXPECT_EQ(empty->blockCount, 0u);
  EXPECT_EQ(empty->storedSize, 0u);
  // An empty file still gets a nonzero data offset, though it owns no bytes; verify reports an
  // offset of 0 as damage.
  EXPECT_NE(empty->dataOffset, 0u);
  // A single byte cannot shrink once zlib's header and checksum are added, so it is stored.
  EXPECT_EQ(Blocks(archive, *Record(p, "data root\\_first.dat"))[0].method, kMethodStored);  // one byte
  const DirectoryRecord* story = Record(p, "data root\\text\\Story.txt");
  std::vector<BlockHeader> text = Blocks(archive, *story);
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(text[0].method, kMethodZlib);
  EXPECT_LT(text[0].compressedLength, text[0].uncompressedLength / 10);
  // The zlib stream starts 16 bytes after the block begins, so a block header takes 16 bytes. 0x78
  // 0xDA is the zlib header for deflate with a 32 KiB window at the highest compression level.
  EXPECT_EQ(uint8_t(archive[story->dataOffset + 16]), 0x78);
  EXPECT_EQ(uint8_t(archive[story->dataOffset + 17]), 0xDA);
  // The stream is plain zlib: zlib itself inflates it to the file's bytes.
  std::string inflated(text[0].uncompressedLength, '\0');
  // produced holds the buffer size going in and the number of bytes written coming out.
  uLongf produced = uLongf(inflated.size());
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(&inflated[0]), &produced,
                       reinterpret_cast<const Bytef*>(archive.data() + story->dataOffset + 16), text[0].compressedLength),
            Z_OK);
  EXPECT_EQ(inflated, Prose(200000));
  EXPECT_EQ(summary.storedBlocks, 3u + 1 + 1 + 1);  // mp3, Zarlo.exe, Uninstall.exe, _first.dat
}

TEST(Zpack, RoundTripThroughVerifyAndTheInstallersExtraction) {
  TempFolder game, out, dest;
  WriteSampleGame(game.path());
  std::string error;
  ASSERT_TRUE(Build(game.path(), out / "package.bin", out / "package.md5", &error)) << error;

  PackageFile package;
  ASSERT_TRUE(LoadPackageFile((out / "package.bin").c_str(), &package, &error)) << error;
  VerifyReport report;
  VerifyPackage(package, (out / "package.md5").c_str(), &report);
  EXPECT_EQ(report.digest, DigestCheck::Matches);
  EXPECT_TRUE(report.problems.empty()) << report.problems[0];
  EXPECT_EQ(report.entries, kSampleOrder.size());
  EXPECT_EQ(report.blocks, 3u + 7);  // the mp3's three, one for each other file but the empty one

  uint32_t extracted = 0;
  std::vector<std::string> failed;
  // Every entry, the manifest included, must come out, so extracted equals the nine directory
  // entries and failed stays empty.
  ASSERT_TRUE(ExtractPackage(package, dest.path().c_str(), &extracted, &failed, &error)) << error;
  EXPECT_TRUE(failed.empty());
  EXPECT_EQ(extracted, kSampleOrder.size());
  for (const SampleFile& f : SampleGame()) {
    SCOPED_TRACE(f.path);
    std::string path = dest / f.path;
    EXPECT_TRUE(ReadAll(path) == f.bytes);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The times come back exactly because the sample's nanoseconds fit FILETIME's 100 ns ticks.
    EXPECT_EQ(st.st_mtim.tv_sec, f.seconds);
    EXPECT_EQ(st.st_mtim.tv_nsec, f.nanoseconds);
  }
  std::string manifest = ReadAll(dest / "UnInstall/Manifest.txt");
  EXPECT_EQ(manifest, JoinedLines(kSampleOrder));
  size_t lines = 0;
  // Counts CRLF pairs, stepping 2 bytes past each one, so the manifest must hold exactly one line
  // per entry.
  for (size_t at = manifest.find("\r\n"); at != std::string::npos; at = manifest.find("\r\n", at + 2)) ++lines;
  EXPECT_EQ(lines, kSampleOrder.size());
  // Linux file names keep case, so if the stale MANIFEST.txt had been packed, it would come back
  // as a file of its own.
  EXPECT_FALSE(PathExists(dest / "UnInstall/MANIFEST.txt"));
}

TEST(Zpack, OutputIsTheSameWhateverTheNumberOfWorkers) {
  TempFolder game, out;
  WriteSampleGame(game.path());
  // The extra text file is 3 MiB plus 999 bytes, which makes four zlib blocks of one file, so
  // several workers have blocks to compress at the same time.
  PutFile(game.path(), "data root/text/long story.txt", Prose(3 * 1048576 + 999), kBase + 60);
  std::string error;
  ASSERT_TRUE(Build(game.path(), out / "a.bin", out / "a.md5", &error, 1)) << error;
  std::string first = ReadAll(out / "a.bin");
  // The one-worker build is the reference. Builds with 2, 7 and 0 workers must give the same
  // archive and digest, byte for byte, so the order in which workers finish must not change the
  // output.
  for (unsigned threads : {2u, 7u, 0u}) {
    SCOPED_TRACE(threads);
    ASSERT_TRUE(Build(game.path(), out / "b.bin", out / "b.md5", &error, threads)) << error;
    EXPECT_TRUE(ReadAll(out / "b.bin") == first);
    EXPECT_EQ(ReadAll(out / "b.md5"), ReadAll(out / "a.md5"));
  }
}

TEST(Zpack, EntryNameRules) {
  struct Case {
    std::string name;
    const char* refusedFor;  // a word of the reason, or null when the name is fine
  };
  // 259 characters is the longest name accepted, and 260 is refused with a reason that names 259.
  // A part that only begins with two dots, like ..x, is fine; only a part that is exactly .. is
  // refused.
  const Case cases[] = {
      {"data root\\audio\\listener filters.data", nullptr},
      {std::string(259, 'n'), nullptr},
      {std::string(260, 'n'), "259"},
      {"..\\evil.txt", "'..'"},
      {"data root\\..\\..\\evil.txt", "'..'"},
      {"data root\\..", "'..'"},
      {"data root\\..x\\fine.txt", nullptr},
      {"C:\\evil.txt", "drive"},
      {"\\evil.txt", "absolute"},
      {"data root\\\\double.txt", "empty"},
      {"caf\xC3\xA9.txt", "ASCII"},
      {"tab\there.txt", "ASCII"},
  };
  for (const Case& c : cases) {
    // Returns null for an acceptable name, or else a reason text, which each case searches for one
    // word of.
    const char* problem = EntryNameProblem(c.name.c_str());
    if (!c.refusedFor) {
      EXPECT_EQ(problem, nullptr) << c.name << ": " << problem;
    } else {
      ASSERT_NE(problem, nullptr) << c.name;
      EXPECT_NE(std::string(problem).find(c.refusedFor), std::string::npos) << c.name << ": " << problem;
    }
  }
}

// Every refusal of a game folder goes through the command line: exit status 1, every line of the
// complaint begins with the tool's name, each refused file is named with its reason, nothing else is
// refused (the folder also holds names close to refused ones), and no package or digest is left.
TEST(Zpack, RefusedFoldersLeaveNoOutput) {
  struct Refusal {
    std::string shown;   // how the line names the file
    std::string reason;  // a part of the reason, in the same line
  };
  struct Case {
    const char* what;
    std::vector<std::string> files;  // below the game folder, forward slashes
    std::vector<Refusal> refusals;   // the lines, one per refused file
  };
  // 200 + 1 + 60 = 261 characters, past the 259 limit, although each part alone is short.
  std::string deep = std::string(200, 'd') + "/" + std::string(60, 'f');
  const Case cases[] = {
      {"long name", {deep}, {{WindowsName(deep), "259"}}},
      {"parent part", {"..\\evil.txt"}, {{"..\\evil.txt", "'..'"}}},
      {"drive", {"c:evil.txt"}, {{"c:evil.txt", "drive"}}},
      {"absolute", {"\\evil.txt"}, {{"\\evil.txt", "absolute"}}},
      {"empty part", {"data\\\\double.txt"}, {{"data\\\\double.txt", "empty part"}}},
      {"non-ASCII", {"caf\xC3\xA9.txt"}, {{"caf\\xC3\\xA9.txt", "ASCII"}}},
      {"device names",
       {"CON", "COM1", "aux.txt", "sub/NUL.txt", "nul .txt", "LPT0.log", "Prn/readme.txt"},
       {{"CON", "device name"},
        {"COM1", "device name"},
        {"aux.txt", "device name"},
        {"sub\\NUL.txt", "device name"},
        {"nul .txt", "device name"},
        {"LPT0.log", "device name"},
        {"Prn\\readme.txt", "device name"}}},
      {"trailing dot or space",
       {"trail.", "trail2 ", "dir./x.txt", "dir2 /y.txt"},
       {{"trail.", "ends in a dot or a space"},
        {"trail2 ", "ends in a dot or a space"},
        {"dir.\\x.txt", "ends in a dot or a space"},
        {"dir2 \\y.txt", "ends in a dot or a space"}}},
      {"reserved characters",
       {"x*y", "q?.txt", "a<b", "b>c", "p|q", "say \"hi\".txt"},
       {{"x*y", "cannot hold"},
        {"q?.txt", "cannot hold"},
        {"a<b", "cannot hold"},
        {"b>c", "cannot hold"},
        {"p|q", "cannot hold"},
        {"say \"hi\".txt", "cannot hold"}}},
      {"files equal but for case", {"Data.txt", "data.TXT"}, {{"data.TXT", "the same name as Data.txt"}}},
      {"folders and files equal but for case", {"Data/x", "data/X"}, {{"data\\X", "the same name as Data\\x"}}},
      {"a file where a folder must be", {"data", "Data/x"}, {{"Data\\x", "its folder Data and the file data"}}},
      {"a file where the manifest's folder must be",
       {"uninstall"},
       {{"UnInstall\\Manifest.txt", "its folder UnInstall and the file uninstall"}}},
  };
  // Close to refused names, and accepted: in every folder of the table.
  const char* const accepted[] = {"Zarlo.exe",     "CONSOLE.txt",    "com10.dat",    "readme.con", "..foo",
                                  " lead.txt",     "a.b.c",          "Maps/one.map", "maps/two.map"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder game, out;
    // The accepted names go into every case's folder, so if any one of them were wrongly refused,
    // it would add a line and fail the line-count check.
    for (const char* f : accepted) PutFile(game.path(), f, "fine", kBase);
    for (const std::string& f : c.files) PutFile(game.path(), f, Noise(10000, 4), kBase);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // Exit status 1 is the refusal status; the usage errors in the exit-status test use 2.
    EXPECT_EQ(RunZpackWith({"zpack", "build", game.path(), "-o", out / "package.bin", "--digest", out / "package.md5"}), 1);
    std::string complaint = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    std::vector<std::string> lines;
    // Splits the captured error output into lines. A final newline ends the loop without adding an
    // empty line, so the count can match the refusals exactly.
    for (size_t at = 0, end; at < complaint.size(); at = end + 1) {
      end = complaint.find('\n', at);
      if (end == std::string::npos) end = complaint.size();
      lines.push_back(complaint.substr(at, end - at));
    }
    for (const std::string& line : lines) EXPECT_EQ(line.compare(0, 7, "zpack: "), 0) << line;
    EXPECT_EQ(lines.size(), c.refusals.size()) << complaint;
    for (const Refusal& r : c.refusals) {
      // The shown name must come right after "refused " and be followed by ": "; the reason is
      // searched for only after that prefix.
      std::string start = "zpack: refused " + r.shown + ": ";
      bool found = false;
      for (const std::string& line : lines)
        found = found || (line.compare(0, start.size(), start) == 0 && line.find(r.reason, start.size()) != std::string::npos);
      EXPECT_TRUE(found) << r.shown << " / " << r.reason << " in:\n" << complaint;
    }
    // Nothing may be left in the output folder: no package, no digest and no partial file.
    EXPECT_EQ(CountEntries(out.path()), 0);
  }
}

// Runs "zpack build GAME -o OUT/package.bin" and returns its exit status; its standard error in lines.
int BuildCapturing(const std::string& game, const std::string& out, std::vector<std::string>* lines) {
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  // --add maps an entry name to a file outside the game folder, as ENTRY=PATH, so the callers put
  // the file "added" in OUT before building.
  int status = RunZpackWith({"zpack", "build", game, "-o", out + "/package.bin", "--add", "extra/added.txt=" + out + "/added"});
  std::string text = ::testing::internal::GetCapturedStderr();
  ::testing::internal::GetCapturedStdout();
  lines->clear();
  // Splits the captured error output at newlines into lines, replacing whatever the vector held
  // before.
  for (size_t at = 0, end; at < text.size(); at = end + 1) {
    end = text.find('\n', at);
    lines->push_back(text.substr(at, end - at));
  }
  return status;
}

// Links are the maker's own: a link to a file is packed as that file (its bytes and time), a link to a
// folder as that folder's files, each with a line; an empty folder is named and left out; --add packs a
// file from elsewhere under its entry name.
TEST(Zpack, LinksArePackedAsWhatTheyLeadTo) {
  TempFolder game, outside, out;
  PutFile(game.path(), "Zarlo.exe", "MZ game", kBase);
  PutFile(game.path(), "fonts/Regular.ttf", Noise(3000, 5), kBase + 1);
  PutFile(outside.path(), "Bold.ttf", Noise(2000, 6), kBase + 2);
  PutFile(outside.path(), "music/theme.ogg", Noise(4000, 7), kBase + 3);
  PutFile(out.path(), "added", "added bytes", kBase + 4);
  // These three links cover the kinds that are followed: a relative link beside its target, an
  // absolute link to a file outside the game, and a link to a folder outside it.
  ASSERT_EQ(symlink("Regular.ttf", (game / "fonts/Alias.ttf").c_str()), 0);                // beside it
  ASSERT_EQ(symlink((outside / "Bold.ttf").c_str(), (game / "fonts/Bold.ttf").c_str()), 0);  // absolute
  ASSERT_EQ(symlink((outside / "music").c_str(), (game / "music").c_str()), 0);             // a folder
  // The saves folder stays empty, so the build prints its note and packs nothing for it.
  ASSERT_EQ(mkdir((game / "saves").c_str(), 0755), 0);
  std::vector<std::string> lines;
  // Exit status 0: following links and leaving out an empty folder give notes, not refusals.
  ASSERT_EQ(BuildCapturing(game.path(), out.path(), &lines), 0);
  const std::vector<std::string> expectedLines = {
      "zpack: followed the link " + game / "fonts/Alias.ttf" + " -> Regular.ttf: packed as the file it leads to",
      "zpack: followed the link " + game / "fonts/Bold.ttf" + " -> " + outside / "Bold.ttf" +
          ": packed as the file it leads to",
      "zpack: followed the link " + game / "music" + " -> " + outside / "music" + ": packed as the folder it leads to",
      "zpack: note: " + game / "saves" +
          " is an empty folder, not packed: a package holds files only, so the game must make this folder itself",
  };
  // These four lines must appear exactly, in this order, with no other line.
  EXPECT_EQ(lines, expectedLines);

  Parsed p = Parse(ReadAll(out / "package.bin"));
  std::vector<std::string> names;
  for (const DirectoryRecord& r : p.records) names.push_back(r.name);
  // The names sort without regard to letter case: extra, fonts, music, UnInstall, Zarlo.exe. The
  // linked music folder gives its file under the link's own name.
  const std::vector<std::string> expectedNames = {"extra\\added.txt",  "fonts\\Alias.ttf", "fonts\\Bold.ttf",
                                                  "fonts\\Regular.ttf", "music\\theme.ogg", "UnInstall\\Manifest.txt",
                                                  "Zarlo.exe"};
  EXPECT_EQ(names, expectedNames);
  PackageFile package;
  std::string error;
  ASSERT_TRUE(LoadPackageFile((out / "package.bin").c_str(), &package, &error)) << error;
  uint32_t extracted = 0;
  std::vector<std::string> failed;
  ASSERT_TRUE(ExtractPackage(package, (out / "x").c_str(), &extracted, &failed, &error)) << error;
  EXPECT_EQ(ReadAll(out / "x/fonts/Alias.ttf"), Noise(3000, 5));
  EXPECT_EQ(ReadAll(out / "x/fonts/Bold.ttf"), Noise(2000, 6));
  EXPECT_EQ(ReadAll(out / "x/music/theme.ogg"), Noise(4000, 7));
  EXPECT_EQ(ReadAll(out / "x/extra/added.txt"), "added bytes");
  const DirectoryRecord* bold = Record(p, "fonts\\Bold.ttf");
  ASSERT_NE(bold, nullptr);
  // timeHigh and timeLow together make the 64-bit FILETIME. It must equal the outside target's
  // time, kBase + 2, not the link's own time.
  EXPECT_EQ((uint64_t(bold->timeHigh) << 32) | bold->timeLow, ExpectedFileTime(kBase + 2, 0));  // the target's time
}

// What the package cannot hold as the folder shows it stops the build, naming the path below the folder
// as given and saying what to do; no package is written.
TEST(Zpack, DanglingLinksLoopsAndOtherKindsAreRefused) {
  struct Case {
    const char* what;
    const char* path;    // below the game folder
    // make creates the odd object at the full path it is given. An ASSERT that fails inside it
    // returns only from that lambda.
    void (*make)(const std::string& path);
    const char* reason;  // the line's text after "zpack: refused GAME/PATH: "
  };
  const Case cases[] = {
      {"dangling link", "fonts/Gone.ttf", [](const std::string& p) { ASSERT_EQ(symlink("../nothing.ttf", p.c_str()), 0); },
       "the link leads to ../nothing.ttf, which does not exist; make it lead to the file or folder meant, or remove it"},
      {"link to a folder it lies in", "fonts/up", [](const std::string& p) { ASSERT_EQ(symlink("..", p.c_str()), 0); },
       "the link -> .. leads to a folder it lies in, which would hold itself for ever (a loop); remove the link, or "
       "make it lead elsewhere"},
      {"circle of links", "fonts/self", [](const std::string& p) { ASSERT_EQ(symlink("self", p.c_str()), 0); },
       "the link -> self leads round a circle of links to no file or folder; make it lead to the file or folder "
       "meant, or remove it"},
      {"named pipe", "fonts/pipe", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); },
       "a named pipe (FIFO), which a package cannot hold (files and folders only); remove it from the folder"},
      {"socket", "fonts/socket",
       [](const std::string& p) {
         // bind creates the socket file at the path, and closing the descriptor leaves the file
         // for the packer to find.
         int s = socket(AF_UNIX, SOCK_STREAM, 0);
         // The address is zero-filled first, so a terminating zero follows the copied path; the
         // size check makes sure there is room for it.
         sockaddr_un address = {};
         address.sun_family = AF_UNIX;
         ASSERT_LT(p.size(), sizeof address.sun_path);
         memcpy(address.sun_path, p.c_str(), p.size());
         ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         close(s);
       },
       "a socket, which a package cannot hold (files and folders only); remove it from the folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder game, out;
    PutFile(game.path(), "Zarlo.exe", "MZ game", kBase);
    PutFile(game.path(), "fonts/Regular.ttf", "font", kBase);
    PutFile(out.path(), "added", "added bytes", kBase);
    c.make(game / c.path);
    std::vector<std::string> lines;
    EXPECT_EQ(BuildCapturing(game.path(), out.path(), &lines), 1);
    // The refusal must be the only line printed, and it names the path under the game folder
    // exactly as given.
    const std::vector<std::string> expected = {"zpack: refused " + game / c.path + ": " + c.reason};
    EXPECT_EQ(lines, expected);
    EXPECT_FALSE(PathExists(out / "package.bin"));
  }
}

TEST(Zpack, PackagePastTheLimitLeavesNoOutput) {
  TempFolder game, out;
  PutFile(game.path(), "Zarlo.exe", "MZ fine", kBase);
  PutFile(game.path(), "big.dat", Noise(10000, 4), kBase);
  PackOptions options;
  std::string output = out / "package.bin", digest = out / "package.md5";
  options.gameDir = game.path().c_str();
  options.output = output.c_str();
  options.digest = digest.c_str();
  // The 10000 noise bytes cannot shrink, so the package passes the 6000-byte limit and the build
  // must fail and name big.dat.
  options.sizeLimit = 6000;
  PackSummary summary;
  std::string error;
  EXPECT_FALSE(BuildPackage(options, &summary, &error));
  EXPECT_NE(error.find("big.dat"), std::string::npos) << error;
  EXPECT_NE(error.find("6000 bytes, more than a setup program can carry"), std::string::npos) << error;
  EXPECT_EQ(CountEntries(out.path()), 0);
  // 1610612736 is 1.5 × 1073741824.
  EXPECT_EQ(PackOptions().sizeLimit, 1610612736u);  // 1.5 GiB unless a test asks otherwise
}

// An add-on package carries no install manifest: installed over the game it would replace the game's.
TEST(Zpack, AddOnPackageCarriesNoManifest) {
  TempFolder game, out;
  PutFile(game.path(), "data root/addons/pack.dat", Prose(5000), kBase);
  PackOptions options;
  std::string archive = out / "addon.bin";
  options.gameDir = game.path().c_str();
  options.output = archive.c_str();
  // With withManifest false, the packer writes no UnInstall\Manifest.txt, so the one game file is
  // the only entry.
  options.withManifest = false;
  PackSummary summary;
  std::string error;
  ASSERT_TRUE(BuildPackage(options, &summary, &error)) << error;
  Parsed p = Parse(ReadAll(archive));
  ASSERT_EQ(p.records.size(), 1u);
  EXPECT_STREQ(p.records[0].name, "data root\\addons\\pack.dat");

  // A real manifest in the folder would replace the game's own manifest on install, so with
  // withManifest false it is refused instead of packed.
  PutFile(game.path(), "UnInstall/Manifest.txt", "a\r\n", kBase);
  EXPECT_FALSE(BuildPackage(options, &summary, &error));
  EXPECT_NE(error.find("install manifest"), std::string::npos) << error;
}

TEST(Zpack, FileTimes) {
  // The Unix epoch as a FILETIME: 11644473600 seconds times 10000000 ticks per second.
  EXPECT_EQ(FileTimeFromUnix(0, 0), 116444736000000000ull);
  // 123456789 ns is 1234567 whole ticks of 100 ns; the 89 ns left over are dropped.
  EXPECT_EQ(FileTimeFromUnix(kBase, 123456789), 116444736000000000ull + uint64_t(kBase) * 10000000ull + 1234567);
  // Times at or before the FILETIME epoch give 0 and never wrap around.
  EXPECT_EQ(FileTimeFromUnix(-11644473600ll, 0), 0u);        // 1601-01-01
  EXPECT_EQ(FileTimeFromUnix(-11644473601ll, 0), 0u);        // before it
  // kBase + 61 adds one minute and one second; the text is ISO 8601 in UTC, ending in Z.
  EXPECT_EQ(FileTimeText(FileTimeFromUnix(kBase + 61, 0)), "2026-03-14T12:01:01Z");
}

TEST(Zpack, BlockCounts) {
  // BlockCount divides by 1048576 and rounds up: 0 bytes need no block, 1048577 bytes need two,
  // 2374776 need three, and exactly 3145728 still need three.
  const uint64_t cases[][2] = {{0, 0}, {1, 1}, {1048576, 1}, {1048577, 2}, {2374776, 3}, {3145728, 3}};
  for (const auto& c : cases) EXPECT_EQ(BlockCount(c[0]), c[1]) << c[0];
}

class ZpackVerify : public ::testing::Test {
 protected:
  // Each test builds the sample game anew, so it can change bytes in its own copy of archive.
  void SetUp() override {
    WriteSampleGame(game.path());
    std::string error;
    ASSERT_TRUE(Build(game.path(), out / "package.bin", out / "package.md5", &error)) << error;
    archive = ReadAll(out / "package.bin");
  }
  // Verifies bytes written to a file, with the built digest file.
  VerifyReport VerifyBytes(const std::string& bytes, const char* digest) {
    WriteAll(out / "changed.bin", bytes);
    PackageFile package;
    std::string error;
    EXPECT_TRUE(LoadPackageFile((out / "changed.bin").c_str(), &package, &error)) << error;
    VerifyReport report;
    // With a null digest path the bare archive's digest is NotChecked, and only structural
    // problems are reported.
    VerifyPackage(package, digest, &report);
    return report;
  }
  // True when any problem line begins with start.
  static bool Mentions(const VerifyReport& r, const std::string& start) {
    for (const std::string& p : r.problems)
      if (p.compare(0, start.size(), start) == 0) return true;
    return false;
  }
  TempFolder game, out;
  std::string archive;
};

TEST_F(ZpackVerify, FlippedByteInAZlibBlockNamesTheEntry) {
  Parsed p = Parse(archive);
  const DirectoryRecord* story = Record(p, "data root\\text\\Story.txt");
  std::string changed = archive;
  // +16 skips the block header and +100 lands inside the zlib stream. Flipping bit 0x40 there is
  // reported against the entry's only block, as block 1 of 1.
  changed[story->dataOffset + 16 + 100] ^= 0x40;
  std::string digest = out / "package.md5";
  VerifyReport withDigest = VerifyBytes(changed, digest.c_str());
  EXPECT_EQ(withDigest.digest, DigestCheck::Mismatch);
  EXPECT_TRUE(Mentions(withDigest, "digest:"));
  EXPECT_TRUE(Mentions(withDigest, "data root\\text\\Story.txt: block 1 of 1"));
  // Without a digest, the block problem is the only line reported.
  VerifyReport without = VerifyBytes(changed, nullptr);
  EXPECT_EQ(without.digest, DigestCheck::NotChecked);
  ASSERT_EQ(without.problems.size(), 1u);
  EXPECT_TRUE(Mentions(without, "data root\\text\\Story.txt: "));
}

TEST_F(ZpackVerify, StoredBytesAreGuardedByTheDigestAlone) {
  Parsed p = Parse(archive);
  const DirectoryRecord* exe = Record(p, "Zarlo.exe");
  std::string changed = archive;
  // +16+7 changes a byte of Zarlo.exe's stored payload. A stored block has no check of its own, so
  // without a digest verify finds nothing, and with one only the digest line appears.
  changed[exe->dataOffset + 16 + 7] ^= 1;
  EXPECT_TRUE(VerifyBytes(changed, nullptr).problems.empty());
  std::string digest = out / "package.md5";
  VerifyReport report = VerifyBytes(changed, digest.c_str());
  EXPECT_EQ(report.digest, DigestCheck::Mismatch);
  EXPECT_EQ(report.problems.size(), 1u);
}

TEST_F(ZpackVerify, DigestFileThatDoesNotMatch) {
  std::string wrong = out / "wrong.md5";
  WriteAll(wrong, std::string(16, '\0'));
  VerifyReport report = VerifyBytes(archive, wrong.c_str());
  EXPECT_EQ(report.digest, DigestCheck::Mismatch);
  ASSERT_EQ(report.problems.size(), 1u);
  EXPECT_TRUE(Mentions(report, "digest:"));
  // One more byte makes the file 17 bytes long, which is not a digest at all; this is also
  // reported under "digest:".
  WriteAll(wrong, ReadAll(out / "package.md5") + "x");  // not a 16-byte digest
  EXPECT_TRUE(Mentions(VerifyBytes(archive, wrong.c_str()), "digest:"));
}

TEST_F(ZpackVerify, StructuralFaults) {
  Parsed p = Parse(archive);
  // File offset of the last directory record, which belongs to Zarlo.exe since that name sorts
  // last.
  size_t lastRecord = p.header.directoryOffset + (p.records.size() - 1) * sizeof(DirectoryRecord);
  struct Case {
    const char* what;
    size_t at;           // byte to change
    uint32_t value;      // written as a 32-bit word there
    std::string named;   // start of the expected problem
  };
  const DirectoryRecord* story = Record(p, "data root\\text\\Story.txt");
  // The pointer difference gives the record's index; times the record size, plus directoryOffset,
  // it gives the record's file offset.
  size_t storyRecord = p.header.directoryOffset + (story - p.records.data()) * sizeof(DirectoryRecord);
  const Case cases[] = {
      {"block id", story->dataOffset, 0x33333334, "data root\\text\\Story.txt: block 1 of 1: bad block id"},
      {"unknown method", story->dataOffset + 12, 1, "data root\\text\\Story.txt: block 1 of 1: unknown method"},
      {"stored size", storyRecord + 264, story->storedSize - 1, "data root\\text\\Story.txt: "},
      {"data offset 0", storyRecord + 276, 0, "data root\\text\\Story.txt: data offset 0"},
  };
  // Each case overwrites one 32-bit word in a fresh copy. The block id is at the start of the
  // block header and the method is 12 bytes in. Record offsets 264 and 276 reach the stored size
  // and the data offset, as the case names say.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string changed = archive;
    memcpy(&changed[c.at], &c.value, 4);
    VerifyReport report = VerifyBytes(changed, nullptr);
    EXPECT_TRUE(Mentions(report, c.named)) << (report.problems.empty() ? "no problem" : report.problems[0]);
  }
  // A renamed entry: the manifest no longer lists the directory.
  std::string changed = archive;
  // The name starts 4 bytes into the record, so 4 more reach the 'o' of "Zarlo.exe". The directory
  // then no longer matches the manifest's ninth line, and that mismatch must be the only problem.
  changed[lastRecord + 4 + 4] = 'p';  // "Zarlo.exe" -> "Zarlp.exe", the last line
  VerifyReport report = VerifyBytes(changed, nullptr);
  ASSERT_EQ(report.problems.size(), 1u);
  EXPECT_NE(report.problems[0].find("UnInstall\\Manifest.txt: differs from the directory at line 9"), std::string::npos)
      << report.problems[0];
}

// Archives made without the packer, holding names it would refuse: verify names each such entry and
// ends with status 1; the same names in other letter cases, or folders that differ only in case, pass.
TEST(Zpack, VerifyReportsNamesWindowsCannotHold) {
  struct Case {
    std::vector<std::string> names;  // the entries, in this order
    std::string problem;             // the start of the line expected; empty: intact
  };
  const Case cases[] = {
      {{"Zarlo.exe", "CON.txt"}, "problem: CON.txt: a part of the name is a Windows device name"},
      {{"sub\\nul"}, "problem: sub\\nul: a part of the name is a Windows device name"},
      {{"trail."}, "problem: trail.: a part of the name ends in a dot or a space"},
      {{"dir \\x.txt"}, "problem: dir \\x.txt: a part of the name ends in a dot or a space"},
      {{"x*y"}, "problem: x*y: the name holds a character that Windows file names cannot hold"},
      {{"a\\\\b"}, "problem: a\\\\b: the name has an empty part"},
      {{"a.txt", "A.TXT"}, "problem: a.txt: the same name as A.TXT when letter case is ignored"},
      {{"data", "Data\\x"}, "problem: Data\\x: its folder Data and the file data cannot both be on Windows"},
      {{"Zarlo.exe", "CONSOLE.txt", "Maps\\a.map", "maps\\b.map", "com10"}, ""},
  };
  for (const Case& c : cases) {
    // The trace names each case by its last entry.
    SCOPED_TRACE(c.names.back());
    TempFolder out;
    std::vector<FixtureEntry> entries;
    for (const std::string& name : c.names) entries.push_back(MakeEntry(name, TextBytes("bytes of " + name)));
    // BuildArchive writes the archive directly, with no name checks, so verify alone has to catch
    // these names.
    std::vector<uint8_t> archive = BuildArchive(entries);
    WriteAll(out / "crafted.bin", std::string(archive.begin(), archive.end()));
    ::testing::internal::CaptureStdout();
    int status = RunZpackWith({"zpack", "verify", out / "crafted.bin"});
    std::string report = ::testing::internal::GetCapturedStdout();
    if (c.problem.empty()) {
      EXPECT_EQ(status, 0) << report;
      EXPECT_EQ(report.find("problem:"), std::string::npos) << report;
    } else {
      EXPECT_EQ(status, 1) << report;
      // The problem must start a line of the report, and the summary must call the package
      // damaged, with its entry count.
      EXPECT_NE(report.find("\n" + c.problem), std::string::npos) << report;
      EXPECT_NE(report.find("DAMAGED: " + std::to_string(c.names.size()) + " entries"), std::string::npos) << report;
    }
  }
}

TEST(Zpack, CommandLineExitStatus) {
  TempFolder game, out;
  WriteSampleGame(game.path());
  std::string bin = out / "package.bin", md5 = out / "package.md5", dest = out / "dest";
  std::string gameDir = game.path();
  // run is a plain function pointer to RunZpackWith.
  auto run = RunZpackWith;
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  // Status 2 marks a usage error: no command, an unknown command, build without -o, or list
  // without a package. --help exits 0.
  EXPECT_EQ(run({"zpack"}), 2);
  EXPECT_EQ(run({"zpack", "pack"}), 2);
  EXPECT_EQ(run({"zpack", "build", gameDir}), 2);
  EXPECT_EQ(run({"zpack", "list"}), 2);
  EXPECT_EQ(run({"zpack", "--help"}), 0);
  EXPECT_EQ(run({"zpack", "build", gameDir, "-o", bin, "--digest", md5}), 0);
  EXPECT_EQ(run({"zpack", "list", bin}), 0);
  EXPECT_EQ(run({"zpack", "verify", bin, "--digest", md5}), 0);
  EXPECT_EQ(run({"zpack", "extract", bin, dest}), 0);
  EXPECT_EQ(run({"zpack", "verify", md5}), 1);  // 16 bytes are no package
  std::string stdoutText = ::testing::internal::GetCapturedStdout();
  ::testing::internal::GetCapturedStderr();
  EXPECT_NE(stdoutText.find("usage: zpack build"), std::string::npos);
  // The sample game's eight files plus the written manifest make nine entries.
  EXPECT_NE(stdoutText.find("intact: 9 entries"), std::string::npos);
  EXPECT_EQ(ReadAll(dest + "/Zarlo.exe"), Noise(5000, 1));

  // A name holding the UTF-8 bytes of é makes the same, already packed folder refused now.
  PutFile(gameDir, "caf\xC3\xA9.txt", "x", kBase);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(run({"zpack", "build", gameDir, "-o", out / "again.bin"}), 1);
  std::string complaint = ::testing::internal::GetCapturedStderr();
  // The complaint shows non-ASCII bytes as \x escapes, not as raw bytes.
  EXPECT_NE(complaint.find("caf\\xC3\\xA9.txt"), std::string::npos) << complaint;
  EXPECT_FALSE(PathExists(out / "again.bin"));
}

TEST(Zpack, ExtractionFailuresAreCountedPerEntry) {
  TempFolder game, out, dest;
  PutFile(game.path(), "a.txt", "first", kBase);
  PutFile(game.path(), "b.txt", "second", kBase);
  std::string error;
  ASSERT_TRUE(Build(game.path(), out / "p.bin", out / "p.md5", &error)) << error;
  // A folder where the file a.txt must go means that one entry cannot be created.
  mkdir((dest / "a.txt").c_str(), 0755);  // a folder where the file must go: it cannot be created
  PackageFile package;
  ASSERT_TRUE(LoadPackageFile((out / "p.bin").c_str(), &package, &error));
  uint32_t extracted = 0;
  std::vector<std::string> failed;
  // ExtractPackage still returns true when single entries fail; a failed entry is listed by name
  // and is not counted as extracted.
  ASSERT_TRUE(ExtractPackage(package, dest.path().c_str(), &extracted, &failed, &error));
  ASSERT_EQ(failed, std::vector<std::string>{"a.txt"});
  EXPECT_EQ(extracted, 2u);  // b.txt and the manifest
  EXPECT_EQ(ReadAll(dest / "b.txt"), "second");
}

// A real Windows program carrying a package, built with the MinGW resource compiler and linker.
class ZpackProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skips the test, rather than failing it, when the MinGW tools are not installed.
    if (system("command -v i686-w64-mingw32-windres >/dev/null && command -v i686-w64-mingw32-gcc >/dev/null") != 0)
      GTEST_SKIP() << "no MinGW toolchain";
    PutFile(game.path(), "Zarlo.exe", Noise(3000, 5), kBase);
    PutFile(game.path(), "data root/readme.txt", Prose(5000), kBase + 1);
    std::string error;
    ASSERT_TRUE(Build(game.path(), work / "package.bin", work / "package.md5", &error)) << error;
    WriteAll(work / "main.c", "int main(void) { return 0; }\n");
    // Resource 121 holds the package and 132 its digest, as the loader expects. Plain.exe is the
    // same program without either.
    WriteAll(work / "setup.rc", "121 BINARY \"package.bin\"\n132 BINARY \"package.md5\"\n");
    std::string cd = "cd '" + work.path() + "' && ";
    ASSERT_EQ(system((cd + "i686-w64-mingw32-windres setup.rc -O coff -o setup.res").c_str()), 0);
    ASSERT_EQ(system((cd + "i686-w64-mingw32-gcc -s main.c setup.res -o Setup.exe").c_str()), 0);
    ASSERT_EQ(system((cd + "i686-w64-mingw32-gcc -s main.c -o Plain.exe").c_str()), 0);
  }
  TempFolder game, work;
};

TEST_F(ZpackProgram, ReadsThePackageAndDigestResources) {
  PackageFile package;
  std::string error;
  ASSERT_TRUE(LoadPackageFile((work / "Setup.exe").c_str(), &package, &error)) << error;
  EXPECT_TRUE(package.fromProgram);
  std::string archive = ReadAll(work / "package.bin");
  ASSERT_EQ(package.size, archive.size());
  EXPECT_EQ(memcmp(package.data(), archive.data(), archive.size()), 0);
  // hasDigest is set only when the digest resource was found; its 16 bytes must equal the digest
  // file.
  ASSERT_TRUE(package.hasDigest);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(package.digest), 16), ReadAll(work / "package.md5"));
  VerifyReport report;
  VerifyPackage(package, nullptr, &report);
  EXPECT_EQ(report.digest, DigestCheck::Matches);
  EXPECT_TRUE(report.problems.empty());
}

TEST_F(ZpackProgram, ProgramWithoutPackageAndDamagedPrograms) {
  PackageFile package;
  std::string error;
  EXPECT_FALSE(LoadPackageFile((work / "Plain.exe").c_str(), &package, &error));
  // The error names the missing resource type and number.
  EXPECT_NE(error.find("BINARY 121"), std::string::npos) << error;

  // Cut short anywhere, the program never yields bytes beyond its end.
  std::string setup = ReadAll(work / "Setup.exe");
  // Tries every cut length below 4096, so the headers are covered densely, then every 97th length.
  // A cut that still loads must hold the whole package within its length.
  for (size_t length = 0; length < setup.size(); length += length < 4096 ? 1 : 97) {
    std::vector<uint8_t> bytes(setup.begin(), setup.begin() + length);
    if (TakePackageBytes("cut.exe", bytes, &package, &error)) {
      EXPECT_LE(package.offset + package.size, length);
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
  // Any byte of the headers or of the resource directory (just before the package's data) changed: the
  // result stays inside the file.
  ASSERT_TRUE(LoadPackageFile((work / "Setup.exe").c_str(), &package, &error));
  std::vector<uint8_t> bytes(setup.begin(), setup.end());
  // rsrc is 600 bytes before the package data, where the resource directory lies in this small
  // program; it is clamped at 0.
  size_t rsrc = package.offset > 600 ? package.offset - 600 : 0;
  // Covers bytes 0 to 1024, then jumps to rsrc and goes on to the package offset, skipping the
  // code in between. If rsrc is not past 1024, it simply steps on.
  for (size_t at = 0; at < package.offset; at = at == 1024 && at < rsrc ? rsrc : at + 1) {
    for (uint8_t value : {uint8_t(0xFF), uint8_t(0x80), uint8_t(0x00)}) {
      uint8_t kept = bytes[at];
      bytes[at] = value;
      size_t offset = 0, length = 0;
      if (FindBinaryResourceInProgram(bytes.data(), bytes.size(), 121, &offset, &length, &error) ==
          ResourceResult::Found) {
        // Any Found result must lie wholly inside the file.
        EXPECT_LE(offset + length, bytes.size()) << at;
      }
      bytes[at] = kept;
    }
  }
  // A resource directory pointing far outside the file.
  uint32_t peOffset;
  // The word at 0x3C holds the file offset of the PE header.
  memcpy(&peOffset, &bytes[0x3C], 4);
  uint32_t huge = 0x7FFFFFF0;
  // Past the 4-byte PE signature and the 20-byte COFF header, a PE32 optional header's data
  // directories start 96 bytes in. Entry 2, at 8 bytes per entry, is the resource table, and its
  // address word is set to huge.
  memcpy(&bytes[peOffset + 4 + 20 + 96 + 2 * 8], &huge, 4);
  EXPECT_FALSE(TakePackageBytes("bent.exe", bytes, &package, &error));
  EXPECT_NE(error.find("damaged"), std::string::npos) << error;
}
}  // namespace
