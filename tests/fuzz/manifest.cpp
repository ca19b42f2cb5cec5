// libFuzzer target: any bytes as an install manifest. The walk must stay inside the data and never hand
// out a name that could leave the installation folder.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "archive/extract.h"
#include "engine/uninstall_run.h"

namespace {
void CheckName(const char* name, void*) {
  if (IsUnsafeEntryName(name) || strlen(name) >= 260) abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<char> copy(data, data + size);  // the walk writes NULs over the line ends
  WalkManifest(copy.data(), uint32_t(copy.size()), CheckName, nullptr);
  return 0;
}
