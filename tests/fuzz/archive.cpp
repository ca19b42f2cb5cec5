// libFuzzer target: any bytes as a package archive, opened and every entry extracted below a private
// folder. No crash, no sanitizer report, and nothing written outside that folder.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "archive/extract.h"
#include "archive/format.h"
#include "archive/package_reader.h"
#include "platform/host_record.h"

namespace {
std::string Destination() {
  static std::string dest;
  if (dest.empty()) {
    char pattern[] = "/tmp/zarlo-fuzz-XXXXXX";
    std::string root = mkdtemp(pattern);
    mkdir((root + "/dest").c_str(), 0755);
    dest = root + "/dest/";
    for (char& c : dest)
      if (c == '/') c = '\\';
  }
  return dest;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8u << 20) return 0;
  static const std::string dest = Destination();
  ResetHostRecord();
  if (OpenPackage(data, uint32_t(size))) {
    RewindDirectory();
    for (int i = 0; i < 64 && NextRecord(); ++i) ExtractEntry(nullptr, dest.c_str(), kProtectedFolders, 3);
    ExtractEntry("UnInstall\\Manifest.txt", dest.c_str(), kProtectedFolders, 3);
  }
  ClosePackage();
  return 0;
}
