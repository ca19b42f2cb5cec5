/*
 * Checks how a DirectX version is inferred from the version numbers of system files, using a fake
 * folder, and how a version is packed and formatted. ReadFake stands in for the file reader: it
 * looks each path up in a FakeFolder's map and records every path asked. A test can therefore
 * check both the result and the order of reads. Infer runs one inference and folds the text,
 * letter marker and packed value into one string that a table row compares whole.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "sysinfo/directx.h"

namespace {
// Four 16-bit parts in one 64-bit number, highest first: V(4, 2, 0, 95) is one above V(4, 2, 0,
// 94) and below V(4, 6, 0, 436).
constexpr uint64_t V(uint64_t a, uint64_t b, uint64_t c, uint64_t d) { return (a << 48) | (b << 32) | (c << 16) | d; }

// A system folder as a map from file path to version; a file that is absent cannot be read.
struct FakeFolder {
  std::map<std::string, uint64_t> files;
  std::vector<std::string> asked;
};

bool ReadFake(const char* path, uint64_t* version, void* context) {
  FakeFolder* folder = static_cast<FakeFolder*>(context);
  folder->asked.push_back(path);
  auto found = folder->files.find(path);
  if (found == folder->files.end()) return false;
  *version = found->second;
  return true;
}

// Major and minor start at 77 and the letter at '?', so a result the inference never set would
// show in the text. With a blank letter, 9.0 reads "9.0/589824", since 9 << 16 is 589824.
std::string Infer(const std::map<std::string, uint64_t>& files, FakeFolder* out = nullptr) {
  FakeFolder folder{files, {}};
  uint32_t major = 77, minor = 77;
  char letter = '?';
  InferVersionFromFileTable("C:\\WINDOWS\\system32", ReadFake, &folder, &major, &minor, &letter);
  if (out) *out = folder;
  char text[10];
  FormatDirectXVersion(major, minor, letter, text, sizeof text);
  return text + std::string(letter == ' ' ? "" : "+") + "/" + std::to_string(PackDirectXVersion(major, minor, letter));
}

const std::string kSys = "C:\\WINDOWS\\system32\\";
}  // namespace

TEST(DirectXTable, InfersTheVersionFromTheLastCheckThatHolds) {
  struct Case {
    const char* what;
    std::map<std::string, uint64_t> files;
    const char* expected;  // text, "+" when a letter is set, packed value
  } cases[] = {
      {"nothing readable", {}, "0.0/0"},
      {"ddraw 5.3.0.0 holds every ddraw check, the split one included", {{kSys + "ddraw.dll", V(5, 3, 0, 0)}}, "8.0/524288"},
      {"ddraw with major part 6 fails the split check", {{kSys + "ddraw.dll", V(6, 0, 0, 0)}}, "7.0/458752"},
      {"d3d9 alone: any readable version", {{kSys + "d3d9.dll", V(0, 0, 0, 0)}}, "9.0/589824"},
      {"ddraw just below 1.0", {{kSys + "ddraw.dll", V(4, 2, 0, 94)}}, "0.0/0"},
      {"ddraw exactly 4.2.0.95", {{kSys + "ddraw.dll", V(4, 2, 0, 95)}}, "1.0/65536"},
      {"ddraw 4.6.0.436", {{kSys + "ddraw.dll", V(4, 6, 0, 436)}}, "6.1/393472"},
      {"d3drg8x gives a letter", {{kSys + "ddraw.dll", V(4, 4, 0, 68)}, {kSys + "d3drg8x.dll", V(4, 4, 0, 70)}},
       "3.0a+/196609"},
      {"ddraw 4.8.0.400 with major part 4", {{kSys + "ddraw.dll", V(4, 8, 0, 400)}}, "8.0/524288"},
      {"ddraw 5.1.2258.399 is below the major-5 bound", {{kSys + "ddraw.dll", V(5, 1, 2258, 399)}}, "7.0/458752"},
      {"d3d8 5.1.2600.901 gives 8.1a",
       {{kSys + "ddraw.dll", V(5, 1, 2600, 0)}, {kSys + "d3d8.dll", V(5, 1, 2600, 901)}}, "8.1a+/524545"},
      {"mpg2splt gives 8.1b", {{kSys + "ddraw.dll", V(4, 8, 0, 400)}, {kSys + "mpg2splt.ax", V(6, 3, 1, 885)}},
       "8.1b+/524546"},
      {"Wine's own set",
       {{kSys + "ddraw.dll", V(5, 3, 1, 904)},
        {kSys + "dplayx.dll", V(5, 3, 1, 904)},
        {kSys + "d3d8.dll", V(5, 3, 1, 904)},
        {kSys + "d3d9.dll", V(5, 3, 1, 904)},
        {kSys + "dpnet.dll", V(5, 3, 0, 900)},
        {kSys + "dinput.dll", V(5, 1, 2600, 881)}},
       "9.0/589824"},
      {"a later check overwrites an earlier one even with a lower version",
       {{kSys + "dpnet.dll", V(5, 2, 3677, 134)}, {kSys + "ddraw.dll", V(4, 2, 0, 95)}}, "8.2/524800"},
  };
  for (const Case& c : cases) EXPECT_EQ(Infer(c.files), c.expected) << c.what;
}

// With an empty folder every read fails, so the paths asked are the whole table in order, one read
// per check, ddraw.dll included each time it is checked.
TEST(DirectXTable, AsksForEachFileOfTheTableInOrder) {
  FakeFolder folder;
  Infer({}, &folder);
  std::vector<std::string> expected;
  for (const char* f : {"ddraw.dll", "ddraw.dll", "ddraw.dll", "d3drg8x.dll", "ddraw.dll", "ddraw.dll", "ddraw.dll",
                        "dplayx.dll", "ddraw.dll", "dinput.dll", "ddraw.dll", "d3d8.dll", "d3d8.dll", "mpg2splt.ax",
                        "dpnet.dll", "d3d9.dll"})
    expected.push_back(kSys + f);
  EXPECT_EQ(folder.asked, expected);
}

TEST(DirectXTable, SkipsAFileWhosePathDoesNotFit) {
  FakeFolder folder{{}, {}};
  // 250 characters: "\\d3d8.dll" and "\\d3d9.dll" (9 characters) just fit a path, the longer names do not.
  std::string longFolder = "C:\\" + std::string(247, 'x');
  uint32_t major, minor;
  char letter;
  InferVersionFromFileTable(longFolder.c_str(), ReadFake, &folder, &major, &minor, &letter);
  // Each path asked must leave room for a terminator within 260 characters: 250 + 9 = 259 fits,
  // but a ten-character name such as "\\ddraw.dll" reaches 260.
  for (const std::string& p : folder.asked) EXPECT_LT(p.size(), 260u) << p;
  EXPECT_EQ(folder.asked, (std::vector<std::string>{longFolder + "\\d3d8.dll", longFolder + "\\d3d8.dll",
                                                    longFolder + "\\d3d9.dll"}));
}

// The packed value is (major × 256 + minor) × 256 plus the letter's place in the alphabet, with
// upper case folded: 8.1b is (8 × 256 + 1) × 256 + 2 = 0x80102. The letter '-' adds nothing to the
// packed value but still shows in the text. The text is cut to fit ten bytes with its terminator,
// so 123456.7890a becomes 123456.78.
TEST(DirectXVersionText, PacksAndFormats) {
  struct Case {
    uint32_t major, minor;
    char letter;
    uint32_t packed;
    const char* text;
  } cases[] = {
      {9, 0, 'c', 0x90003, "9.0c"},  {9, 0, 'C', 0x90003, "9.0c"}, {9, 0, ' ', 0x90000, "9.0"},
      {9, 0, 0, 0x90000, "9.0"},     {8, 1, 'b', 0x80102, "8.1b"}, {0, 0, ' ', 0, "0.0"},
      {3, 0, 'z', 0x3001A, "3.0z"},  {7, 0, '-', 0x70000, "7.0-"}, {123456, 7890, 'a', (123456u * 256 + 7890) * 256 + 1, "123456.78"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PackDirectXVersion(c.major, c.minor, c.letter), c.packed) << c.text;
    char text[10];
    memset(text, '#', sizeof text);
    FormatDirectXVersion(c.major, c.minor, c.letter, text, sizeof text);
    EXPECT_STREQ(text, c.text);
  }
}

TEST(DirectXVersionText, NeverWritesPastTheCapacity) {
  char text[6];
  memset(text, '#', sizeof text);
  FormatDirectXVersion(4294967295u, 4294967295u, 'c', text, 4);
  // A capacity of 4 leaves three characters plus the terminator, and text[4] keeps its '#'.
  EXPECT_STREQ(text, "429");
  EXPECT_EQ(text[4], '#');
  FormatDirectXVersion(9, 0, 'c', nullptr, 10);  // no text wanted: nothing happens
}
