// gamegen OUT_DIR          writes the sample game's data folder, OUT_DIR/data root/ (146 files)
// gamegen --addon OUT_DIR  writes the add-on's data folder instead
#include <stdio.h>
#include <string.h>

#include "tools/gamegen/gamegen.h"

int main(int argc, char** argv) {
  bool addOn = argc == 3 && strcmp(argv[1], "--addon") == 0;
  if (argc != 2 + (addOn ? 1 : 0) || argv[argc - 1][0] == '-') {
    fprintf(stderr, "usage: gamegen [--addon] OUT_DIR\n");
    return 2;
  }
  size_t files = 0;
  uint64_t bytes = 0;
  if (!WriteDataFolder(argv[argc - 1], addOn, &files, &bytes)) return 1;
  printf("gamegen: wrote %zu files, %llu bytes under %s/data root\n", files, (unsigned long long)bytes,
         argv[argc - 1]);
  return 0;
}
