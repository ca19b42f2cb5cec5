// gamegen OUT_DIR              writes the sample game's data folder, OUT_DIR/data root/ (146 files)
// gamegen --addon OUT_DIR      writes the add-on's data folder instead
// gamegen --scale N OUT_DIR    writes a game for measuring at scale: the game's files N times, each four
//                              times larger (about 125 MB per unit of N; never committed)
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tools/gamegen/gamegen.h"

namespace {
int Usage() {
  fprintf(stderr, "usage: gamegen [--addon | --scale N] OUT_DIR\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  bool addOn = argc == 3 && strcmp(argv[1], "--addon") == 0;
  bool scaled = argc == 4 && strcmp(argv[1], "--scale") == 0;
  if (argc != 2 + (addOn ? 1 : 0) + (scaled ? 2 : 0) || argv[argc - 1][0] == '-') return Usage();
  size_t files = 0;
  uint64_t bytes = 0;
  if (scaled) {
    char* end = nullptr;
    long regions = strtol(argv[2], &end, 10);
    if (*end || regions < 1 || regions > kMostRegions) {
      fprintf(stderr, "gamegen: the scale must be a whole number from 1 to %d\n", kMostRegions);
      return 2;
    }
    if (!WriteScaledDataFolder(argv[argc - 1], int(regions), &files, &bytes)) return 1;
  } else if (!WriteDataFolder(argv[argc - 1], addOn, &files, &bytes)) {
    return 1;
  }
  printf("gamegen: wrote %zu files, %llu bytes under %s/data root\n", files, (unsigned long long)bytes,
         argv[argc - 1]);
  return 0;
}
