// The copy with its worker: the blocks decoded ahead of the writes must give the same files, the same
// messages and the same results, entry by entry, as the extraction decoding each block itself, whatever
// it passes over (a kept file, a refused entry) and wherever a block is damaged.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "archive/block_pipeline.h"
#include "archive/extract.h"
#include "archive/package_reader.h"
#include "package_fixture.h"
#include "platform/host_record.h"
#include "temp_folder.h"

namespace {
const char* const kSkip[] = {"kept\\"};

uint32_t ReadU32(const std::vector<uint8_t>& archive, size_t at) {
  uint32_t value;
  memcpy(&value, &archive[at], 4);
  return value;
}

// A file's bytes in a line: their count and a 64-bit FNV-1a fingerprint, so that a block written to the
// wrong place (same length, other bytes) shows without printing megabytes.
std::string Describe(const std::string& bytes) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : bytes) h = (h ^ c) * 0x100000001b3ull;
  char hex[17];
  snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return std::to_string(bytes.size()) + " bytes, fnv " + hex;
}
std::string Describe(const std::vector<uint8_t>& bytes) { return Describe(std::string(bytes.begin(), bytes.end())); }

struct Outcome {
  std::vector<bool> extracted;
  std::vector<std::string> messages;
  std::vector<std::string> files;  // the destination afterwards: name = its bytes described
};

void List(const std::string& root, const std::string& below, std::vector<std::string>& out) {
  DIR* d = opendir((root + below).c_str());
  if (!d) return;
  std::vector<std::string> names;
  while (dirent* e = readdir(d))
    if (e->d_name[0] != '.') names.push_back(e->d_name);
  closedir(d);
  std::sort(names.begin(), names.end());
  for (const std::string& n : names) {
    struct stat st;
    std::string rel = below + "/" + n;
    stat((root + rel).c_str(), &st);
    if (S_ISDIR(st.st_mode)) List(root, rel, out);
    else out.push_back(rel + " = " + Describe(ReadAll(root + rel)));
  }
}

// Extracts every entry in directory order, as the install run does, with or without the worker; a failed
// entry stops the copy.
Outcome Copy(std::vector<uint8_t>& archive, bool pipelined) {
  TempFolder dir;
  std::system(("mkdir -p '" + dir / "kept" + "' && printf 'mine' > '" + dir / "kept/k.bin" + "'").c_str());
  Outcome outcome;
  EXPECT_TRUE(OpenPackage(archive.data(), uint32_t(archive.size())));
  RewindDirectory();
  if (pipelined) {
    EXPECT_TRUE(StartBlockPipeline());
  }
  for (uint32_t i = 0; i < gPackage.header.entryCount; ++i) {
    if (!NextRecord()) break;
    outcome.extracted.push_back(ExtractEntry(nullptr, dir.windows().c_str(), kSkip, 1));
    if (!outcome.extracted.back()) break;
  }
  ClosePackage();
  outcome.messages = Host().messages;
  List(dir.path(), "", outcome.files);
  return outcome;
}
}  // namespace

TEST(BlockPipeline, TheWorkerGivesWhatTheExtractionAloneGives) {
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;  // applied to the built archive
  };
  const std::vector<uint8_t> big = NoiseBytes(3 * kBlockSize + 17, 1), stored = NoiseBytes(5000, 2),
                             text = TextBytes(std::string(2 * kBlockSize + 5, 'z')), last = NoiseBytes(70000, 3);
  const std::vector<FixtureEntry> entries = {
      MakeEntry("a\\big.bin", big),                            // four blocks
      MakeEntry("kept\\k.bin", TextBytes("from the package")),  // kept: its block is passed over
      MakeEntry("b\\stored.bin", stored, kMethodStored),
      MakeEntry("b\\empty.txt", {}),
      MakeEntry("c\\text.txt", text),  // three blocks
      MakeEntry("c\\last.bin", last),
      MakeEntry("..\\refused.txt", TextBytes("never written")),  // refused before its data: the copy stops
  };
  const Case cases[] = {
      {"a whole package", [](std::vector<uint8_t>&) {}},
      {"a bad block id in the last entry", [](std::vector<uint8_t>& a) { PokeU32(a, EntryDataOffset(a, 5), 0x33333334); }},
      {"a damaged stream in an entry's third block",
       [](std::vector<uint8_t>& a) {
         uint32_t at = EntryDataOffset(a, 4);
         for (int b = 0; b < 2; ++b) at += 16 + ReadU32(a, at + 4);
         PokeU32(a, at + 16 + 8, 0xFFFFFFFF);
       }},
      {"a damaged block in the kept file (never read)", [](std::vector<uint8_t>& a) { PokeU32(a, EntryDataOffset(a, 1), 0); }},
      {"an unknown method in the first entry", [](std::vector<uint8_t>& a) { PokeU32(a, EntryDataOffset(a, 0) + 12, 1); }},
      {"a block that claims more than the package holds",
       [](std::vector<uint8_t>& a) { PokeU32(a, EntryDataOffset(a, 5) + 4, 0xFFFFF); }},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> archive = BuildArchive(entries);
    c.damage(archive);
    Outcome alone = Copy(archive, false);
    Outcome worker = Copy(archive, true);
    EXPECT_EQ(worker.extracted, alone.extracted) << c.what;
    EXPECT_EQ(worker.messages, alone.messages) << c.what;
    EXPECT_EQ(worker.files, alone.files) << c.what;
    EXPECT_FALSE(alone.files.empty()) << c.what;
  }
  // And the whole package is really whole: every entry's bytes, the kept file kept.
  std::vector<uint8_t> archive = BuildArchive(entries);
  Outcome whole = Copy(archive, true);
  EXPECT_EQ(whole.extracted, (std::vector<bool>{true, true, true, true, true, true, false}));
  EXPECT_EQ(whole.files, (std::vector<std::string>{"/a/big.bin = " + Describe(big), "/b/empty.txt = " + Describe(""),
                                                   "/b/stored.bin = " + Describe(stored),
                                                   "/c/last.bin = " + Describe(last), "/c/text.txt = " + Describe(text),
                                                   "/kept/k.bin = " + Describe("mine")}));
}
