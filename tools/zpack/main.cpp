// zpack: the maker's packer. Builds, lists, verifies and extracts package archives.
#include "tools/zpack/command_line.h"

int main(int argc, char** argv) { return RunZpack(argc, argv); }
