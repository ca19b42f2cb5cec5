// libFuzzer target: any bytes as a package archive, opened and every entry extracted into a destination
// folder. No crash, no sanitizer report, and nothing written outside the destination: after each input
// the folders around the destination are checked for any change, and the destination is emptied, so
// that each input is judged on its own.
//
// The destination lies at the end of a chain of one-letter folders below the fuzz root, deep enough
// that no name that fits beside it in a path can climb out of the root: a climb of one level costs
// three characters ("..\"), one level of the chain two. The folders of the chain get a modification
// time long past; the system sets it to the present as soon as anything is created or removed in one
// (a file cut short is removed again, and still leaves that mark).
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "archive/extract.h"
#include "archive/format.h"
#include "archive/package_reader.h"
#include "platform/host_record.h"
#include "platform/text.h"

namespace {
const time_t kUntouched = 946684800;  // 2000-01-01

struct FuzzRoot {
  std::vector<std::string> chain;  // the root, each folder of the chain, then the destination
  std::string destination;         // the destination in the installer's form: backslashes, one at the end
};

int RemoveOne(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

void MarkUntouched(const std::string& folder) {
  struct timespec times[2] = {{kUntouched, 0}, {kUntouched, 0}};
  if (utimensat(AT_FDCWD, folder.c_str(), times, 0) != 0) abort();
}

bool Untouched(const std::string& folder) {
  struct stat st;
  return stat(folder.c_str(), &st) == 0 && st.st_mtim.tv_sec == kUntouched && st.st_mtim.tv_nsec == 0;
}

FuzzRoot MakeFuzzRoot() {
  FuzzRoot r;
  char pattern[] = "/tmp/zarlo-fuzz-XXXXXX";
  std::string path = mkdtemp(pattern);
  r.chain.push_back(path);
  const size_t kDestName = 6;  // "/dest/"
  size_t depth = 0;
  // Characters left for a name beside the destination, against characters needed to climb out.
  while (3 * depth < kPathSize - 1 - (path.size() + 2 * depth + kDestName)) ++depth;
  for (size_t i = 0; i < depth; ++i) {
    path += "/n";
    mkdir(path.c_str(), 0755);
    r.chain.push_back(path);
  }
  path += "/dest";
  mkdir(path.c_str(), 0755);
  r.chain.push_back(path);
  for (const std::string& folder : r.chain) MarkUntouched(folder);
  r.destination = path + "/";
  for (char& c : r.destination)
    if (c == '/') c = '\\';
  // A run that ends normally leaves nothing behind; one that stops at a finding keeps the root to look at.
  static std::string root = r.chain.front();
  atexit([] { nftw(root.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS); });
  return r;
}

// Every folder of the chain above the destination is as it was made: found touched, the input created
// or removed something outside the destination.
void CheckNothingOutside(const FuzzRoot& r) {
  for (size_t i = 0; i + 1 < r.chain.size(); ++i) {
    if (Untouched(r.chain[i])) continue;
    fprintf(stderr, "written outside the destination, in %s:", r.chain[i].c_str());
    if (DIR* dir = opendir(r.chain[i].c_str())) {
      while (dirent* d = readdir(dir)) fprintf(stderr, " %s", d->d_name);
      closedir(dir);
    }
    fprintf(stderr, "\n");
    abort();
  }
}

void EmptyDestination(const FuzzRoot& r) {
  const std::string& dest = r.chain.back();
  if (Untouched(dest)) return;
  DIR* dir = opendir(dest.c_str());
  if (!dir) abort();
  while (dirent* d = readdir(dir)) {
    std::string name = d->d_name;
    if (name != "." && name != "..") nftw((dest + "/" + name).c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
  }
  closedir(dir);
  MarkUntouched(dest);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8u << 20) return 0;
  static const FuzzRoot root = MakeFuzzRoot();
  const char* dest = root.destination.c_str();
  ResetHostRecord();
  if (OpenPackage(data, uint32_t(size))) {
    RewindDirectory();
    for (int i = 0; i < 64 && NextRecord(); ++i) ExtractEntry(nullptr, dest, kProtectedFolders, 3);
    ExtractEntry("UnInstall\\Manifest.txt", dest, kProtectedFolders, 3);
  }
  ClosePackage();
  CheckNothingOutside(root);
  EmptyDestination(root);
  return 0;
}
