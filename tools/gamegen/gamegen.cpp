/*
 * Writes the sample game's data folder under outDir, in "data root", from fixed tables that give
 * each file's path, content kind and target size. PrepareOutput runs first and refuses a folder
 * that already holds "data root". WriteFiles then handles each table entry in turn: it seeds a
 * generator from the file's full name, fills the one shared buffer through MakeContent, creates
 * the parent folders, writes the file and gives it a fixed time. SetFolderTimes runs last and
 * stamps every folder, because writing files would change their folders' times.
 */
#include "tools/gamegen/gamegen.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/text.h"
#include "tools/gamegen/content.h"

namespace {

// One file to generate. size is the target passed to MakeContent, multiplied by the growth factor;
// text kinds can end up a little longer, as content.h describes.
struct GameFile {
  const char* name;  // below "data root/", forward slashes
  ContentKind kind;
  uint32_t size;
};

// The installer lists entries in case-insensitive order, and "audio/listener filters.data" must come
// first: nothing under "data root" sorts before "audio", nothing in "audio" before "listener filters.data".
const GameFile kGameFiles[] = {
    {"audio/listener filters.data", kFilters, 7400},
    {"audio/reverb zones.data", kSettings, 5200},
    {"audio/music/menus/main menu.mp3", kMusic, 2374776},
    {"audio/music/menus/credits.mp3", kMusic, 1193000},
    {"audio/music/levels/ember fields.mp3", kMusic, 1703936},
    {"audio/music/levels/frost hollow.mp3", kMusic, 1245184},
    {"audio/music/levels/the sunken keep.mp3", kMusic, 1118208},
    {"audio/sound effects/door open.wav", kSound, 38400},
    {"audio/sound effects/door close.wav", kSound, 30208},
    {"audio/sound effects/footstep grass.wav", kSound, 12288},
    {"audio/sound effects/footstep stone.wav", kSound, 11264},
    {"audio/sound effects/sword swing.wav", kSound, 18432},
    {"audio/sound effects/sword hit.wav", kSound, 24576},
    {"audio/sound effects/arrow release.wav", kSound, 16384},
    {"audio/sound effects/arrow impact.wav", kSound, 14336},
    {"audio/sound effects/torch crackle.wav", kSound, 122880},
    {"audio/sound effects/coin pickup.wav", kSound, 20480},
    {"audio/sound effects/potion drink.wav", kSound, 44032},
    {"audio/sound effects/spell cast.wav", kSound, 65536},
    {"audio/sound effects/menu click.wav", kSound, 4096},
    {"audio/sound effects/menu hover.wav", kSound, 3072},
    {"audio/speech/narrator intro.wav", kSound, 264600},
    {"audio/speech/narrator ending.wav", kSound, 198450},
    {"audio/speech/guard warning.wav", kSound, 52920},
    {"audio/speech/merchant greeting.wav", kSound, 70560},

    {"characters/knight.mdl", kModel, 182000},
    {"characters/knight.skel", kSkeleton, 86000},
    {"characters/archer.mdl", kModel, 164000},
    {"characters/archer.skel", kSkeleton, 86000},
    {"characters/mage.mdl", kModel, 171000},
    {"characters/mage.skel", kSkeleton, 86000},
    {"characters/town guard.mdl", kModel, 120000},
    {"characters/town guard.skel", kSkeleton, 64000},
    {"characters/merchant.mdl", kModel, 98000},
    {"characters/merchant.skel", kSkeleton, 52000},
    {"characters/grey wolf.mdl", kModel, 88000},
    {"characters/grey wolf.skel", kSkeleton, 48000},
    {"characters/cave troll.mdl", kModel, 204000},
    {"characters/cave troll.skel", kSkeleton, 72000},
    {"characters/red dragon.mdl", kModel, 312000},
    {"characters/red dragon.skel", kSkeleton, 118000},

    {"effects/campfire.fx", kParticles, 3100},
    {"effects/chimney smoke.fx", kParticles, 2200},
    {"effects/forge sparks.fx", kParticles, 2600},
    {"effects/rain.fx", kParticles, 1800},
    {"effects/snowfall.fx", kParticles, 1900},
    {"effects/magic burst.fx", kParticles, 4400},
    {"effects/dust.fx", kParticles, 1500},
    {"effects/marsh fog.fx", kParticles, 2900},

    {"gallery templates/portrait frame.tpl", kTemplate, 1400},
    {"gallery templates/landscape frame.tpl", kTemplate, 1600},
    {"gallery templates/trophy shelf.tpl", kTemplate, 3800},
    {"gallery templates/hall of banners.tpl", kTemplate, 2700},

    {"interface/fonts/title font.fnt", kFont, 25216},
    {"interface/fonts/body font.fnt", kFont, 25216},
    {"interface/menus/main menu.layout", kLayout, 4200},
    {"interface/menus/options.layout", kLayout, 9800},
    {"interface/menus/load game.layout", kLayout, 3600},
    {"interface/menus/pause.layout", kLayout, 2100},
    {"interface/hud.layout", kLayout, 6900},
    {"interface/inventory.layout", kLayout, 8300},
    {"interface/cursors.tex", kTexture, 43712},
    {"interface/icons.tex", kTexture, 262168},
    {"interface/loading screen.tex", kTexture, 1398128},
    {"interface/hints seen.data", kEmpty, 0},

    {"levels/level list.txt", kProse, 1900},
    {"levels/01 harbour town/terrain.map", kTerrain, 1196000},
    {"levels/01 harbour town/navigation.nav", kNavigation, 114688},
    {"levels/01 harbour town/events.script", kScript, 21000},
    {"levels/02 old mill road/terrain.map", kTerrain, 640000},
    {"levels/02 old mill road/navigation.nav", kNavigation, 57344},
    {"levels/02 old mill road/events.script", kScript, 9400},
    {"levels/03 whispering forest/terrain.map", kTerrain, 1310000},
    {"levels/03 whispering forest/navigation.nav", kNavigation, 131072},
    {"levels/03 whispering forest/events.script", kScript, 17600},
    {"levels/04 ember fields/terrain.map", kTerrain, 880000},
    {"levels/04 ember fields/navigation.nav", kNavigation, 81920},
    {"levels/04 ember fields/events.script", kScript, 12800},
    {"levels/05 frost hollow/terrain.map", kTerrain, 760000},
    {"levels/05 frost hollow/navigation.nav", kNavigation, 73728},
    {"levels/05 frost hollow/events.script", kScript, 11000},
    {"levels/06 the sunken keep/terrain.map", kTerrain, 1020000},
    {"levels/06 the sunken keep/navigation.nav", kNavigation, 98304},
    {"levels/06 the sunken keep/events.script", kScript, 26000},
    {"levels/07 mountain pass/terrain.map", kTerrain, 940000},
    {"levels/07 mountain pass/navigation.nav", kNavigation, 65536},
    {"levels/07 mountain pass/events.script", kScript, 8800},
    {"levels/08 crystal caves/terrain.map", kTerrain, 700000},
    {"levels/08 crystal caves/navigation.nav", kNavigation, 90112},
    {"levels/08 crystal caves/events.script", kScript, 15200},
    {"levels/09 ruined abbey/terrain.map", kTerrain, 820000},
    {"levels/09 ruined abbey/navigation.nav", kNavigation, 77824},
    {"levels/09 ruined abbey/events.script", kScript, 13900},
    {"levels/10 marsh of lanterns/terrain.map", kTerrain, 990000},
    {"levels/10 marsh of lanterns/navigation.nav", kNavigation, 106496},
    {"levels/10 marsh of lanterns/events.script", kScript, 19300},
    {"levels/11 iron citadel/terrain.map", kTerrain, 1150000},
    {"levels/11 iron citadel/navigation.nav", kNavigation, 122880},
    {"levels/11 iron citadel/events.script", kScript, 28700},
    {"levels/12 dragon spire/terrain.map", kTerrain, 1500000},
    {"levels/12 dragon spire/navigation.nav", kNavigation, 139264},
    {"levels/12 dragon spire/events.script", kScript, 34100},

    {"scripts/ai/town guard.script", kScript, 14200},
    {"scripts/ai/grey wolf.script", kScript, 7300},
    {"scripts/ai/merchant.script", kScript, 9900},
    {"scripts/ai/red dragon.script", kScript, 22400},
    {"scripts/quests/main quest.script", kScript, 41800},
    {"scripts/quests/side quests.script", kScript, 36500},
    {"scripts/dialogue/harbour town.script", kScript, 18700},
    {"scripts/startup.script", kScript, 2300},

    {"system/config/default settings.ini", kSettings, 3900},
    {"system/config/key bindings.ini", kSettings, 2400},
    {"system/config/gamma.cfg", kEmpty, 0},
    {"system/strings/english.str", kStrings, 96000},
    {"system/strings/french.str", kForeignStrings, 104000},
    {"system/strings/german.str", kForeignStrings, 109000},
    {"system/lighting/static lighting/harbour town.light", kLighting, 147468},
    {"system/lighting/static lighting/whispering forest.light", kLighting, 196620},
    {"system/lighting/static lighting/crystal caves.light", kLighting, 98316},
    {"system/lighting/static lighting/iron citadel.light", kLighting, 163852},
    {"system/lighting/dynamic lighting/torches.light", kLighting, 16396},
    {"system/lighting/sky.light", kLighting, 32780},
    {"system/shaders/terrain.shader", kShader, 7600},
    {"system/shaders/water.shader", kShader, 5100},
    {"system/shaders/skin.shader", kShader, 4300},
    {"system/shaders/sky.shader", kShader, 2800},
    {"system/physics materials.table", kTable, 22540},
    {"system/file checksums.table", kTable, 6436},
    {"system/version.txt", kProse, 300},
    {"system/credits.txt", kProse, 5400},

    {"textures/sky/dusk sky.tex", kTexture, 1398128},
    {"textures/sky/night sky.tex", kTexture, 349560},
    {"textures/terrain/grass.tex", kTexture, 349560},
    {"textures/terrain/rock.tex", kTexture, 349560},
    {"textures/terrain/sand.tex", kTexture, 174776},
    {"textures/terrain/snow.tex", kTexture, 174776},
    {"textures/terrain/mud.tex", kTexture, 87448},
    {"textures/terrain/cobblestone.tex", kTexture, 349560},
    {"textures/characters/knight.tex", kTexture, 174776},
    {"textures/characters/archer.tex", kTexture, 174776},
    {"textures/characters/mage.tex", kTexture, 174776},
    {"textures/characters/cave troll.tex", kTexture, 174776},
    {"textures/characters/red dragon.tex", kTexture, 349560},
    {"textures/water/water normals.tex", kTexture, 174776},
    {"textures/water/foam.tex", kTexture, 43712},
    {"textures/props/barrels and crates.tex", kTexture, 87448},
};

// The add-on: a small winter pack that a second, smaller package installs beside the game.
const GameFile kAddOnFiles[] = {
    {"addons/winter pack/frozen pass.map", kTerrain, 180000},
    {"addons/winter pack/frozen pass.script", kScript, 6200},
    {"addons/winter pack/blizzard.wav", kSound, 88200},
    {"addons/winter pack/ice.tex", kTexture, 87448},
    {"addons/winter pack/read me.txt", kProse, 900},
};

// XORed into every name hash, so each file's seed depends on both this constant and its full name.
constexpr uint64_t kGameSeed = 0x5A41524C4F2D3031ull;  // fixed for all time: changing it changes every file
// The basis HashText starts from when it hashes each file's full name.
constexpr uint64_t kHashBasis = 0xCBF29CE484222325ull;
// 16 << 20 is 16777216 bytes. The largest entry, 2374776 bytes, times kScaleGrowth 4 is 9499104,
// which leaves room for text kinds that run past their target.
constexpr size_t kBufferSize = 16u << 20;  // the largest file at scale, with room

// One buffer at namespace scope, reused for every file. Each file is written out before the next
// MakeContent overwrites it.
unsigned char gBuffer[kBufferSize];

// Sets the mode first, then both the access and modification times to seconds with zero
// nanoseconds. A flags value of 0 means a symbolic link is followed. Failure of either step is
// reported and returns false.
bool SetTime(const char* path, int64_t seconds, mode_t mode) {
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = (time_t)seconds;
  times[0].tv_nsec = times[1].tv_nsec = 0;
  if (chmod(path, mode) != 0 || utimensat(AT_FDCWD, path, times, 0) != 0) {
    fprintf(stderr, "gamegen: cannot set the time of %s: %s\n", path, strerror(errno));
    return false;
  }
  return true;
}

// Creates every folder of path below the first `keep` characters (the output folder itself must exist).
bool MakeParents(char* path, size_t keep) {
  // Each slash after keep ends a folder name. The last component has no trailing slash, so it is
  // never made a folder. With outDir "out", keep is 4, and "out/data root/audio/x.data" creates
  // "out/data root" and then "out/data root/audio".
  for (char* p = path + keep; *p; ++p) {
    if (*p != '/') continue;
    *p = 0;
    // EEXIST counts as success, so folders shared by many files, or made by an earlier call, pass.
    bool made = mkdir(path, 0755) == 0 || errno == EEXIST;
    if (!made) fprintf(stderr, "gamegen: cannot create the folder %s: %s\n", path, strerror(errno));
    *p = '/';
    if (!made) return false;
  }
  return true;
}

bool WriteFile(const char* path, const unsigned char* data, size_t size) {
  // O_EXCL makes the open fail if the file exists, so nothing is overwritten. PrepareOutput's
  // check for a fresh "data root" keeps reruns from tripping this.
  int fd = open(path, O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) {
    fprintf(stderr, "gamegen: cannot create %s: %s\n", path, strerror(errno));
    return false;
  }
  size_t done = 0;
  // write may accept fewer bytes than asked, so the loop resumes from done until all size bytes
  // are out.
  while (done < size) {
    ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) {
      fprintf(stderr, "gamegen: cannot write %s: %s\n", path, strerror(errno));
      close(fd);
      return false;
    }
    done += size_t(n);
  }
  // A failing close also fails the file.
  return close(fd) == 0;
}

// Builds outDir + "/data root/" + name in a kPathSize buffer. With an empty name it yields the
// folder path with a trailing slash, which PrepareOutput and SetFolderTimes use.
bool JoinPath(char* path, const char* outDir, const char* name) {
  bool fits = CopyText(path, kPathSize, outDir) && AppendText(path, kPathSize, "/data root/") &&
              AppendText(path, kPathSize, name);
  if (!fits) fprintf(stderr, "gamegen: path too long: %s/data root/%s\n", outDir, name);
  return fits;
}

}  // namespace

namespace {
// Writes count files of table, each under prefix (below "data root/") and growth times its size.
bool WriteFiles(const char* outDir, const GameFile* table, size_t count, const char* prefix, uint32_t growth,
                uint64_t* total) {
  // keep covers outDir and its slash, so MakeParents starts at "data root" and never touches
  // outDir, which PrepareOutput has already made.
  const size_t keep = TextLength(outDir) + 1;
  char path[kPathSize];
  char name[kPathSize];
  for (size_t i = 0; i < count; ++i) {
    const GameFile& file = table[i];
    // The full name is prefix plus table name, for example "region 02/audio/reverb zones.data". It
    // both places the file and seeds its content.
    if (!CopyText(name, sizeof name, prefix) || !AppendText(name, sizeof name, file.name)) {
      fprintf(stderr, "gamegen: path too long: %s%s\n", prefix, file.name);
      return false;
    }
    // size starts at 0 for every file, and capacity is the whole shared buffer.
    ByteBuffer buffer{gBuffer, 0, kBufferSize};
    // Because the prefix is hashed, the same entry in another region gets different bytes, while
    // the same full name always gives the same bytes.
    uint64_t seed = HashText(name, kHashBasis) ^ kGameSeed;
    if (!JoinPath(path, outDir, name) || !MakeParents(path, keep)) return false;
    // The growth product is taken in size_t, so large sizes times growth cannot wrap in 32 bits.
    if (!MakeContent(file.kind, seed, size_t(file.size) * growth, &buffer)) {
      fprintf(stderr, "gamegen: %s does not fit the buffer\n", name);
      return false;
    }
    // The file is written before its time is set, so the time stays. The time offset is 2 * ((i *
    // 7919) % 43200) seconds. 7919 shares no factor with 43200, so indexes below 43200 get
    // distinct offsets: i = 1 gives 15838 seconds, and the largest possible is 86398. The same
    // index in every region gets the same time.
    if (!WriteFile(path, buffer.data, buffer.size)) return false;
    // Spread over the day after the release time, in even seconds (FAT keeps two-second steps).
    if (!SetTime(path, kGameTime + 2 * int64_t((i * 7919) % 43200), 0644)) return false;
    *total += buffer.size;
  }
  // Reached only when every entry succeeded. total counts the bytes actually written, not the
  // targets.
  return true;
}

// Gives folder and every folder below it the release time; run last, as writing a file changes its
// folder's time.
bool SetTreeTimes(const char* folder) {
  char path[kPathSize];
  if (!CopyText(path, sizeof path, folder)) return false;
  DIR* listing = opendir(path);
  if (!listing) {
    fprintf(stderr, "gamegen: cannot list %s: %s\n", path, strerror(errno));
    return false;
  }
  bool ok = true;
  while (struct dirent* entry = readdir(listing)) {
    // Skips "." and "..", which would otherwise make the recursion loop on itself or climb upward.
    if (entry->d_name[0] == '.' && (!entry->d_name[1] || (entry->d_name[1] == '.' && !entry->d_name[2]))) continue;
    char child[kPathSize];
    struct stat st;
    // lstat reports a symbolic link as a link, so a link to a folder is not followed into.
    if (!CopyText(child, sizeof child, path) || !AppendText(child, sizeof child, "/") ||
        !AppendText(child, sizeof child, entry->d_name) || lstat(child, &st) != 0) {
      ok = false;
      break;
    }
    // Only folders are recursed into; files keep the times WriteFiles gave them.
    if (S_ISDIR(st.st_mode) && !SetTreeTimes(child)) {
      ok = false;
      break;
    }
  }
  // The folder's own time and mode of 0755 are set only after everything below it succeeded.
  closedir(listing);
  return ok && SetTime(path, kGameTime, 0755);
}

// The release time on "data root" and every folder below it.
bool SetFolderTimes(const char* outDir) {
  char root[kPathSize];
  if (!JoinPath(root, outDir, "")) return false;
  // Drops the final slash that JoinPath leaves for an empty name: "out/data root/" becomes
  // "out/data root".
  root[TextLength(root) - 1] = 0;  // without its final slash
  return SetTreeTimes(root);
}

// Makes outDir and checks that it holds no "data root" yet.
bool PrepareOutput(const char* outDir) {
  char path[kPathSize];
  if (!JoinPath(path, outDir, "")) return false;
  struct stat st;
  // Any existing entry at "outDir/data root/" fails the run, so WriteFile's exclusive create never
  // meets leftover files.
  if (stat(path, &st) == 0) {
    fprintf(stderr, "gamegen: %s already exists; give an empty or new folder\n", path);
    return false;
  }
  // Only outDir itself is made. Its parent must already exist, otherwise mkdir's error is
  // reported.
  if (mkdir(outDir, 0755) != 0 && errno != EEXIST) {
    fprintf(stderr, "gamegen: cannot create the folder %s: %s\n", outDir, strerror(errno));
    return false;
  }
  return true;
}
}  // namespace

// Runs the fixed order of prepare, write files, then stamp folders. files and bytes are stored
// only on success and are left untouched on failure.
bool WriteDataFolder(const char* outDir, bool addOn, size_t* files, uint64_t* bytes) {
  const GameFile* table = addOn ? kAddOnFiles : kGameFiles;
  // The count comes from the array size, so adding table entries needs no other change.
  size_t count = addOn ? sizeof kAddOnFiles / sizeof *kAddOnFiles : sizeof kGameFiles / sizeof *kGameFiles;
  uint64_t total = 0;
  if (!PrepareOutput(outDir) || !WriteFiles(outDir, table, count, "", 1, &total) || !SetFolderTimes(outDir))
    return false;
  *files = count;
  *bytes = total;
  return true;
}

bool WriteScaledDataFolder(const char* outDir, int regions, size_t* files, uint64_t* bytes) {
  // Rejects scales outside 1 to kMostRegions before anything is created.
  if (regions < 1 || regions > kMostRegions) {
    fprintf(stderr, "gamegen: the scale must be 1 to %d\n", kMostRegions);
    return false;
  }
  const size_t count = sizeof kGameFiles / sizeof *kGameFiles;
  uint64_t total = 0;
  if (!PrepareOutput(outDir)) return false;
  // Region 1 has no prefix, so it matches the sample game's layout; later regions go under "region
  // NN/".
  for (int region = 1; region <= regions; ++region) {
    char prefix[32] = "";
    // %02d pads to two digits: region 7 gives "region 07/", and 64 gives "region 64/", well inside
    // 32 bytes.
    if (region > 1) snprintf(prefix, sizeof prefix, "region %02d/", region);
    // total accumulates across regions. A failure returns at once and leaves earlier regions'
    // files on disk.
    if (!WriteFiles(outDir, kGameFiles, count, prefix, kScaleGrowth, &total)) return false;
  }
  // Folder times are set once, after all regions are written, since each file write would change
  // its folder's time.
  if (!SetFolderTimes(outDir)) return false;
  *files = count * size_t(regions);
  *bytes = total;
  return true;
}
