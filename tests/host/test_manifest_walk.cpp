#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/uninstall_run.h"

namespace {
void Collect(const char* name, void* context) { static_cast<std::vector<std::string>*>(context)->push_back(name); }

std::vector<std::string> Walk(std::string manifest) {
  std::vector<std::string> names;
  WalkManifest(manifest.empty() ? nullptr : &manifest[0], uint32_t(manifest.size()), Collect, &names);
  return names;
}

std::vector<std::string> Chain(const char* base, const char* sub, bool* walked = nullptr) {
  std::vector<std::string> folders;
  bool ok = WalkFolderChain(base, sub, Collect, &folders);
  if (walked) *walked = ok;
  return folders;
}

using Names = std::vector<std::string>;
}  // namespace

TEST(ManifestWalk, NamesEndedByLineEndsInOrder) {
  struct Case {
    const char* what;
    std::string manifest;
    Names names;
  } cases[] = {
      {"CR LF lines", "Zarlo.exe\r\ndata root\\a.cfg\r\nUnInstall\\Manifest.txt\r\n",
       {"Zarlo.exe", "data root\\a.cfg", "UnInstall\\Manifest.txt"}},
      {"blank lines and other control bytes separate", "a\r\n\r\n\n\tb\x01\x1f" "c\n", {"a", "b", "c"}},
      {"a leading line end gives no name", "\r\nfirst\r\n", {"first"}},
      {"a last name without a line end is ignored", "kept\r\nlast.txt", {"kept"}},
      {"a lone CR still ends the last name", "one\r", {"one"}},
      {"nothing but line ends", "\r\n\r\n", {}},
      {"empty manifest", "", {}},
      {"bytes from 0x80 belong to the name", "caf\xe9 \xff.txt\r\n", {"caf\xe9 \xff.txt"}},
      {"spaces belong to the name", " lead and  inner.txt\r\n", {" lead and  inner.txt"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Walk(c.manifest), c.names) << c.what;
}

// The walk applies the entry-name rules (their own table is in test_entry_name.cpp): nothing that
// extraction would refuse is ever deleted.
TEST(ManifestWalk, NamesTheEntryRulesRefuseAreSkipped) {
  std::string manifest =
      "C:\\Windows\\win.ini\r\n"  // drive
      "\\boot.ini\r\n"            // leading backslash
      "/etc/passwd\r\n"           // leading slash
      "..\\outside.txt\r\n"       // parent at the start
      "data\\..\\..\\up.txt\r\n"  // parent inside
      "data/../x\r\n"             // parent with slashes
      "stream:name\r\n"           // colon anywhere
      "data\\..\r\n"              // parent at the end
      "sub\\NUL.txt\r\n"          // a device
      "readme.txt.\r\n"           // Windows would delete readme.txt
      "trail \r\n"                // and trail
      "a*b\r\n"                   // a wildcard
      "data\\\\twice.txt\r\n"     // an empty part
      "data\\..hidden\\ok.txt\r\n"  // a name that merely starts with two dots is fine
      "data\\safe.txt\r\n";
  EXPECT_EQ(Walk(manifest), (Names{"data\\..hidden\\ok.txt", "data\\safe.txt"}));
}

TEST(ManifestWalk, NameLongerThanAnyPathIsSkipped) {
  std::string fits(259, 'a');
  std::string tooLong(260, 'b');
  EXPECT_EQ(Walk(tooLong + "\r\n" + fits + "\r\nshort\r\n"), (Names{fits, "short"}));
}

TEST(ManifestWalk, LineEndsBecomeNulsInPlace) {
  std::string manifest = "ab\r\ncd\r\n";
  std::vector<std::string> names;
  WalkManifest(&manifest[0], uint32_t(manifest.size()), Collect, &names);
  // The byte that ends a name becomes its NUL; the rest of the line end is passed over unchanged.
  EXPECT_EQ(manifest, std::string("ab\0\ncd\0\n", 8));
  EXPECT_EQ(names, (Names{"ab", "cd"}));
}

TEST(ManifestWalk, StopsAtTheGivenSize) {
  std::string manifest = "in\r\nout\r\n";
  std::vector<std::string> names;
  WalkManifest(&manifest[0], 4, Collect, &names);  // only "in\r\n" belongs to the data
  EXPECT_EQ(names, (Names{"in"}));
  EXPECT_EQ(manifest.substr(4), "out\r\n");
}

TEST(FolderChain, NamesTheFolderThenEachParentButNeverADrive) {
  struct Case {
    const char* base;
    const char* sub;
    Names folders;
  } cases[] = {
      {"D:\\Games\\", "", {"D:\\Games"}},
      {"D:\\Games", "", {"D:\\Games"}},
      {"C:\\Programs", "Vantrel\\Zarlo",
       {"C:\\Programs\\Vantrel\\Zarlo", "C:\\Programs\\Vantrel", "C:\\Programs"}},
      {"C:\\Programs\\", "Zarlo\\", {"C:\\Programs\\Zarlo", "C:\\Programs"}},
      {"E:\\", "", {}},
      {"E:", "", {}},
      {"\\", "", {}},
      {"\\Games\\Zarlo\\", "", {"\\Games\\Zarlo", "\\Games"}},
      {"\\\\server\\share\\Zarlo\\", "", {"\\\\server\\share\\Zarlo", "\\\\server\\share", "\\\\server"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Chain(c.base, c.sub), c.folders) << c.base << " + " << c.sub;
}

TEST(FolderChain, RefusesAnEmptyBaseAndAPathThatDoesNotFit) {
  bool walked = true;
  EXPECT_EQ(Chain("", "Vantrel\\Zarlo", &walked), Names{});
  EXPECT_FALSE(walked);
  std::string base = "C:\\" + std::string(250, 'x') + "\\";
  EXPECT_EQ(Chain(base.c_str(), "Vantrel\\Zarlo", &walked), Names{});  // 268 characters
  EXPECT_FALSE(walked);
  std::string fits = "C:\\" + std::string(255, 'y');  // 258 characters and the NUL
  EXPECT_EQ(Chain(fits.c_str(), "", &walked), Names{fits});
  EXPECT_TRUE(walked);
}
