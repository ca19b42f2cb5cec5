// libFuzzer target: any bytes as an install manifest. The walk must stay inside the data and hand out
// only names that, joined to the installation folder, name something below it and no device. That is
// judged here on its own terms, not with the rules the walk filters with: the joined path is resolved
// part by part the way Windows resolves it.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/uninstall_run.h"

namespace {
// What Windows opens as a device: CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM1-9 and LPT1-9 (also with the
// ANSI superscripts 1, 2, 3), whatever follows a dot, spaces before the dot ignored.
bool OpensDevice(const std::string& part) {
  static const std::set<std::string> devices = [] {
    std::set<std::string> s = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* port : {"COM", "LPT"})
      for (char digit : std::string("123456789\xB9\xB2\xB3")) s.insert(std::string(port) + digit);
    return s;
  }();
  std::string base = part.substr(0, part.find('.'));
  base.erase(base.find_last_not_of(' ') + 1);
  for (char& c : base) c = char(toupper(static_cast<unsigned char>(c)));
  return devices.count(base) != 0;
}

// Resolves the name below a folder: a separator at the start reaches the drive's root, a colon a drive
// or a stream; doubled separators fold into one; a part of dots and spaces only is taken as a step up
// (".." is one; "." and the others, which Windows trims to nothing, are counted the same, to be safe);
// trailing dots and spaces are trimmed from the rest. Below the folder means at least one part deep and
// never above it on the way.
bool NamesSomethingBelowTheFolder(const std::string& name) {
  if (name.empty() || name[0] == '\\' || name[0] == '/' || name.find(':') != std::string::npos) return false;
  int depth = 0;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("\\/", start);
    if (end == std::string::npos) end = name.size();
    std::string part = name.substr(start, end - start);
    start = end + 1;
    if (part.empty()) continue;
    size_t kept = part.find_last_not_of(". ");
    if (kept == std::string::npos) {
      if (--depth < 0) return false;
      continue;
    }
    if (OpensDevice(part.substr(0, kept + 1))) return false;
    ++depth;
  }
  return depth >= 1;
}

void CheckName(const char* name, void*) {
  if (strlen(name) >= 260 || !NamesSomethingBelowTheFolder(name)) abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<char> copy(data, data + size);  // the walk writes NULs over the line ends
  WalkManifest(copy.data(), uint32_t(copy.size()), CheckName, nullptr);
  return 0;
}
