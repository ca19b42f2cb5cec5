// The link guard on real links (laid by run.sh in the scratch drive, since Windows programs cannot make
// Unix symlinks): nothing is reached, deleted or entered through a folder link, a file link or a loop,
// and what is plainly the game's still goes.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "engine/uninstall_run.h"
#include "platform/link_guard.h"
#include "windows_fixture.h"

namespace {
std::string Fixture() {
  const char* drive = getenv("ZARLO_SCRATCH_DRIVE");
  return drive ? std::string(drive) + "\\links" : "";
}

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// True when the user's folder is as run.sh laid it.
void ExpectVictimWhole(const std::string& fixture) {
  EXPECT_EQ(ReadBytes(fixture + "\\victim\\doc.txt"), "the user's");
  EXPECT_EQ(ReadBytes(fixture + "\\victim\\sub\\deep.txt"), "deeper");
}

void ExpectLinksKept(const std::string& inst) {
  for (const char* link : {"folder link", "file link.txt", "loop"})
    EXPECT_TRUE(PathExists(inst + "\\" + link)) << link;
}

class LinkGuard : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture = Fixture();
    if (fixture.empty() || !PathExists(fixture + "\\inst\\loop")) GTEST_SKIP() << "run.sh lays the links";
    inst = fixture + "\\inst";
  }
  std::string fixture, inst;
};
}  // namespace

TEST_F(LinkGuard, TellsPlainPathsFromPathsThroughLinks) {
  WriteBytes(inst + "\\plain.txt", "game");
  MakeFolders(inst + "\\plain folder");
  const std::wstring base = Wide(inst + "\\");
  struct Case {
    std::string below;
    bool direct;
  };
  const Case cases[] = {
      {"plain.txt", true},
      {"plain folder", true},
      {"plain folder\\not yet\\made.txt", true},  // counts from its deepest existing folder
      {"folder link", false},
      {"folder link\\doc.txt", false},
      {"folder link\\sub\\deep.txt", false},
      {"folder link\\not yet\\made.txt", false},
      {"file link.txt", false},
      {"loop", false},
      {"loop\\plain.txt", false},
      {"PLAIN.TXT", true},  // letter case does not matter
  };
  for (const Case& c : cases) {
    std::wstring path = base + Wide(c.below);
    EXPECT_EQ(IsReachedDirectly(path.c_str(), base.size()), c.direct) << c.below;
  }
  // The trusted folder itself may be a link: what lies below it counts from where it leads.
  std::wstring throughRoot = Wide(inst + "\\folder link\\");
  EXPECT_TRUE(IsReachedDirectly((throughRoot + L"doc.txt").c_str(), throughRoot.size()));
  // From the drive's root, a link anywhere on the way counts.
  EXPECT_TRUE(IsReachedDirectly((base + L"plain.txt").c_str(), 3));
  EXPECT_FALSE(IsReachedDirectly((base + L"folder link\\doc.txt").c_str(), 3));
  DeleteFileA((inst + "\\plain.txt").c_str());
  RemoveDirectoryA((inst + "\\plain folder").c_str());
}

TEST_F(LinkGuard, DeletesOnlyWhatIsReachedDirectly) {
  WriteBytes(inst + "\\plain.txt", "game");
  const std::wstring base = Wide(inst + "\\");
  for (const char* below : {"folder link", "file link.txt", "loop", "folder link\\doc.txt", "loop\\plain.txt"})
    EXPECT_FALSE(DeleteReachedItem((base + Wide(below)).c_str(), base.size())) << below;
  EXPECT_TRUE(PathExists(inst + "\\plain.txt"));
  EXPECT_TRUE(DeleteReachedItem((base + L"plain.txt").c_str(), base.size()));
  EXPECT_FALSE(PathExists(inst + "\\plain.txt"));
  ExpectVictimWhole(fixture);
  ExpectLinksKept(inst);
}

TEST_F(LinkGuard, TheTreeRemovalNeverEntersALink) {
  MakeFolders(inst + "\\data\\deep");
  WriteBytes(inst + "\\data\\deep\\save.dat", "s");
  WriteBytes(inst + "\\top.txt", "t");
  RemoveFolderTree(inst.c_str());  // ends at once despite the loop
  EXPECT_FALSE(PathExists(inst + "\\data"));
  EXPECT_FALSE(PathExists(inst + "\\top.txt"));
  ExpectLinksKept(inst);
  ExpectVictimWhole(fixture);
  // A tree that is itself a link is not removed at all.
  RemoveFolderTree((inst + "\\folder link").c_str());
  ExpectVictimWhole(fixture);
  ExpectLinksKept(inst);
}
