// The sample game generator, run as the maker runs it: the built gamegen program, found beside this test
// program or in $ZARLO_TOOLS_DIR.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/text.h"
#include "temp_folder.h"

namespace {

// Folders must carry exactly this time; TimesAreFixed allows files any even second within the
// following day.
const long long kGameTime = 1773489600;  // 2026-03-14 12:00:00 UTC

// An environment value that is set and not empty wins. Otherwise the tool is taken from beside the
// running test program, found by cutting /proc/self/exe at its last slash. readlink writes no
// terminating null, which is why the string is built from its n bytes. If the link cannot be read,
// a relative build path is used.
std::string ToolPath() {
  const char* dir = getenv("ZARLO_TOOLS_DIR");
  if (dir && *dir) return std::string(dir) + "/gamegen";
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "build/host/gamegen";
  std::string path(self, size_t(n));
  return path.substr(0, path.rfind('/')) + "/gamegen";
}

// The tool's own path goes in as argv[0], ahead of args. A failed execv ends the child with 127,
// so a missing tool shows up as a nonzero status. A child that died by a signal gives -1.
int RunGamegen(const std::vector<std::string>& args) {
  std::string tool = ToolPath();
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv{const_cast<char*>(tool.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Only the child reaches this line; it leaves through execv or _exit and never returns into
    // the test.
    execv(tool.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One item as lstat saw it. The modification time is split into seconds and nanoseconds so the
// sub-second part can be checked against zero.
struct Entry {
  bool folder;
  long long size;
  long long mtime;
  long long mtimeNanoseconds;
};

// Every file and folder below root, by its path relative to root with backslashes, as the installer names them.
void Walk(const std::string& root, const std::string& relative, std::map<std::string, Entry>* found) {
  DIR* dir = opendir((root + "/" + relative).c_str());
  // A failed ASSERT in a void helper returns from this call only, so the test goes on with
  // whatever the map holds by then.
  ASSERT_NE(dir, nullptr) << relative;
  while (dirent* d = readdir(dir)) {
    std::string name = d->d_name;
    if (name == "." || name == "..") continue;
    std::string path = relative.empty() ? name : relative + "/" + name;
    struct stat st;
    // lstat records a link as itself, so a link to a folder is not S_ISDIR and the recursion below
    // never enters it.
    ASSERT_EQ(lstat((root + "/" + path).c_str(), &st), 0);
    std::string key = path;
    // The keys use the installer's backslashes, so they compare directly with names such as "data
    // root\\audio\\...".
    std::replace(key.begin(), key.end(), '/', '\\');
    (*found)[key] = Entry{S_ISDIR(st.st_mode), (long long)st.st_size, (long long)st.st_mtim.tv_sec,
                          (long long)st.st_mtim.tv_nsec};
    if (S_ISDIR(st.st_mode)) Walk(root, path, found);
  }
  closedir(dir);
}

// The file keys in std::map's byte order, folders left out.
std::vector<std::string> Files(const std::map<std::string, Entry>& tree) {
  std::vector<std::string> files;
  for (const auto& e : tree)
    if (!e.second.folder) files.push_back(e.first);
  return files;
}

// Compressed size over input size at level 9; compress2 overwrites size with the bytes it actually
// wrote. For example, 0.3 means the data packs to under a third.
double CompressedShare(const std::string& bytes) {
  uLongf size = compressBound(bytes.size());
  std::vector<Bytef> out(size);
  EXPECT_EQ(compress2(out.data(), &size, (const Bytef*)bytes.data(), bytes.size(), 9), Z_OK);
  return double(size) / double(bytes.size());
}

class Gamegen : public ::testing::Test {
 protected:
  // Checking for the tool here makes every test stop early with a hint, instead of failing later
  // on a 127 exit from the child.
  void SetUp() override {
    struct stat st;
    ASSERT_EQ(stat(ToolPath().c_str(), &st), 0) << "build gamegen first, or set ZARLO_TOOLS_DIR: " << ToolPath();
  }
  TempFolder dir;
};

TEST_F(Gamegen, GameFolderHasTheInstallersLayout) {
  ASSERT_EQ(RunGamegen({dir / "game"}), 0);
  std::map<std::string, Entry> tree;
  Walk(dir / "game", "", &tree);
  std::vector<std::string> files = Files(tree);
  ASSERT_EQ(files.size(), 146u);
  for (const auto& e : tree)
    EXPECT_TRUE(e.first == "data root" || e.first.rfind("data root\\", 0) == 0) << e.first;

  // First in case-insensitive order, whichever way the letters are folded.
  for (int upper = 0; upper < 2; ++upper) {
    auto fold = [upper](std::string s) {
      for (char& c : s) c = char(upper ? toupper((unsigned char)c) : tolower((unsigned char)c));
      return s;
    };
    std::string first = *std::min_element(files.begin(), files.end(),
                                          [&](const std::string& a, const std::string& b) { return fold(a) < fold(b); });
    EXPECT_EQ(first, "data root\\audio\\listener filters.data");
  }
  std::string first = *std::min_element(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
    return CompareNoCase(a.c_str(), b.c_str()) < 0;
  });
  EXPECT_EQ(first, "data root\\audio\\listener filters.data");

  EXPECT_EQ(tree["data root\\audio\\music\\menus\\main menu.mp3"].size, 2374776);
  EXPECT_EQ(tree.count("data root\\gallery configurations"), 0u);
  // Each comparison adds a bool, so every counter is the number of files that matched.
  size_t templates = 0, staticLighting = 0, empty = 0, large = 0;
  long long total = 0;
  for (const std::string& f : files) {
    templates += f.rfind("data root\\gallery templates\\", 0) == 0;
    staticLighting += f.rfind("data root\\system\\lighting\\static lighting\\", 0) == 0;
    empty += tree[f].size == 0;
    large += tree[f].size > 1048576;
    total += tree[f].size;
    // Every file name must be printable ASCII.
    for (char c : f) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << f;
  }
  EXPECT_GT(templates, 0u);
  EXPECT_GT(staticLighting, 0u);
  EXPECT_GE(empty, 1u);
  EXPECT_GE(large, 3u);
  // 25ll << 20 is 26,214,400 bytes; the total must lie between 25 and 36 MiB.
  EXPECT_GT(total, 25ll << 20);
  EXPECT_LT(total, 36ll << 20);

  // The mix the package format is measured on: text that packs well, music that does not.
  std::string filters = ReadAll(dir / "game/data root/audio/listener filters.data");
  EXPECT_GE(filters.size(), 4000u);
  EXPECT_LE(filters.size(), 16384u);
  EXPECT_LT(CompressedShare(filters), 0.3);
  EXPECT_GT(CompressedShare(ReadAll(dir / "game/data root/audio/music/menus/main menu.mp3")), 0.99);
}

TEST_F(Gamegen, TimesAreFixed) {
  ASSERT_EQ(RunGamegen({dir / "game"}), 0);
  std::map<std::string, Entry> tree;
  Walk(dir / "game", "", &tree);
  for (const auto& e : tree) {
    // Every item, file or folder, must have a zero sub-second part.
    EXPECT_EQ(e.second.mtimeNanoseconds, 0) << e.first;
    if (e.second.folder) {
      EXPECT_EQ(e.second.mtime, kGameTime) << e.first;
    } else {
      EXPECT_GE(e.second.mtime, kGameTime) << e.first;
      EXPECT_LT(e.second.mtime, kGameTime + 86400) << e.first;
      EXPECT_EQ(e.second.mtime % 2, 0) << e.first;
    }
  }
}

TEST_F(Gamegen, TwoRunsGiveTheSameBytesAndTimes) {
  // The empty mode makes a plain game in "a" and "b"; "--addon" is put ahead of the folder and
  // makes "a--addon" and "b--addon".
  for (const char* mode : {"", "--addon"}) {
    SCOPED_TRACE(mode);
    std::string a = dir / (std::string("a") + mode), b = dir / (std::string("b") + mode);
    std::vector<std::string> argsA{a}, argsB{b};
    if (*mode) {
      argsA.insert(argsA.begin(), mode);
      argsB.insert(argsB.begin(), mode);
    }
    ASSERT_EQ(RunGamegen(argsA), 0);
    ASSERT_EQ(RunGamegen(argsB), 0);
    std::map<std::string, Entry> treeA, treeB;
    Walk(a, "", &treeA);
    Walk(b, "", &treeB);
    ASSERT_EQ(treeA.size(), treeB.size());
    // Folders are compared by time only; files are compared by time and then byte for byte.
    for (const auto& e : treeA) {
      ASSERT_EQ(treeB.count(e.first), 1u) << e.first;
      EXPECT_EQ(treeB[e.first].mtime, e.second.mtime) << e.first;
      if (e.second.folder) continue;
      std::string path = e.first;
      std::replace(path.begin(), path.end(), '\\', '/');
      EXPECT_TRUE(ReadAll(a + "/" + path) == ReadAll(b + "/" + path)) << e.first;
    }
  }
}

TEST_F(Gamegen, AddOnIsAFewFilesOfItsOwn) {
  ASSERT_EQ(RunGamegen({"--addon", dir / "addon"}), 0);
  ASSERT_EQ(RunGamegen({dir / "game"}), 0);
  std::map<std::string, Entry> addon, game;
  Walk(dir / "addon", "", &addon);
  Walk(dir / "game", "", &game);
  std::vector<std::string> files = Files(addon);
  EXPECT_GE(files.size(), 3u);
  EXPECT_LE(files.size(), 5u);
  for (const std::string& f : files) {
    EXPECT_EQ(f.rfind("data root\\", 0), 0u) << f;
    // An add-on file that shares a name with a game file fails here.
    EXPECT_EQ(game.count(f), 0u) << f << " would overwrite a game file";
    EXPECT_GT(addon[f].size, 0) << f;
  }
}

// At scale: the game's files once more per region, each four times its size (binary kinds exactly),
// with the same fixed times.
TEST_F(Gamegen, ScaledGameRepeatsTheGameLarger) {
  ASSERT_EQ(RunGamegen({dir / "game"}), 0);
  ASSERT_EQ(RunGamegen({"--scale", "2", dir / "scaled"}), 0);
  std::map<std::string, Entry> game, scaled;
  Walk(dir / "game", "", &game);
  Walk(dir / "scaled", "", &scaled);
  const std::vector<std::string> files = Files(game);
  EXPECT_EQ(Files(scaled).size(), 2 * files.size());
  for (const std::string& f : files) {
    // sizeof counts the terminating null, so 10 characters are cut. For example, "data
    // root\\audio\\x" becomes "data root\\region 02\\audio\\x".
    const std::string region = "data root\\region 02\\" + f.substr(sizeof "data root\\" - 1);
    ASSERT_EQ(scaled.count(f), 1u) << f;
    ASSERT_EQ(scaled.count(region), 1u) << region;
    for (const std::string& name : {f, region}) {
      // Text kinds end at the end of a line (in both games), near their size.
      EXPECT_LE(std::abs(scaled[name].size - 4 * game[f].size), 4 * game[f].size / 25 + 1200) << name;
      EXPECT_EQ(scaled[name].mtime, game[f].mtime) << name;
    }
  }
  // Binary kinds scale exactly, so this file must be 728,000 bytes.
  EXPECT_EQ(scaled["data root\\region 02\\characters\\knight.mdl"].size, 4 * 182000);
  EXPECT_EQ(scaled["data root\\region 02"].mtime, kGameTime);
  // The region's copy is not the same text as the original file.
  EXPECT_FALSE(ReadAll(dir / "scaled/data root/audio/reverb zones.data") ==
               ReadAll(dir / "scaled/data root/region 02/audio/reverb zones.data"));

  for (const char* bad : {"0", "65", "x", "2x"}) {
    // Each rejected scale must exit with 2 and leave no folder behind.
    EXPECT_EQ(RunGamegen({"--scale", bad, dir / "bad"}), 2) << bad;
    EXPECT_FALSE(PathExists(dir / "bad")) << bad;
  }
}

TEST_F(Gamegen, RefusesAnExistingDataFolderAndBadArguments) {
  // The test lays out a data folder with a user's file in it; the tool must refuse to run and
  // leave both untouched.
  ASSERT_EQ(mkdir((dir / "game").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir / "game/data root").c_str(), 0755), 0);
  WriteAll(dir / "game/data root/keep.txt", "mine");
  EXPECT_NE(RunGamegen({dir / "game"}), 0);
  EXPECT_EQ(ReadAll(dir / "game/data root/keep.txt"), "mine");
  std::map<std::string, Entry> tree;
  Walk(dir / "game", "", &tree);
  // The two items are the "data root" folder and its keep.txt.
  EXPECT_EQ(tree.size(), 2u) << "nothing was added";

  // The cases are no arguments at all, a flag with no folder, and an unknown flag; none of them
  // may create its folder.
  EXPECT_NE(RunGamegen({}), 0);
  EXPECT_NE(RunGamegen({"--addon"}), 0);
  EXPECT_NE(RunGamegen({"--bogus", dir / "x"}), 0);
  EXPECT_FALSE(PathExists(dir / "x"));
}

}  // namespace
