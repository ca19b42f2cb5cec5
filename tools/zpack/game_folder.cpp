#include "tools/zpack/game_folder.h"

#include <dirent.h>
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>

#include "archive/format.h"
#include "platform/text.h"

const char kManifestName[] = "UnInstall\\Manifest.txt";

namespace {
const uint64_t kUnixEpochFileTime = 116444736000000000ull;  // 1970-01-01 as a FILETIME

void AddLine(std::string* error, const std::string& line) {
  if (!error->empty()) *error += '\n';
  *error += line;
}

// Collects every regular file below root/relative; other kinds (links, devices) are skipped with a note.
bool Walk(const std::string& root, const std::string& relative, std::vector<GameFile>* files, std::string* error) {
  std::string folder = relative.empty() ? root : root + "/" + relative;
  DIR* dir = opendir(folder.c_str());
  if (!dir) {
    AddLine(error, "cannot read the folder " + folder + ": " + strerror(errno));
    return false;
  }
  bool ok = true;
  while (dirent* d = readdir(dir)) {
    if (strcmp(d->d_name, ".") == 0 || strcmp(d->d_name, "..") == 0) continue;
    std::string child = relative.empty() ? d->d_name : relative + "/" + d->d_name;
    std::string path = root + "/" + child;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
      AddLine(error, "cannot read " + path + ": " + strerror(errno));
      ok = false;
    } else if (S_ISDIR(st.st_mode)) {
      ok = Walk(root, child, files, error) && ok;
    } else if (S_ISREG(st.st_mode)) {
      GameFile file;
      file.name = child;
      std::replace(file.name.begin(), file.name.end(), '/', '\\');
      file.path = path;
      file.size = uint64_t(st.st_size);
      file.time = FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
      files->push_back(file);
    } else {
      fprintf(stderr, "zpack: skipping %s: not a regular file\n", PrintableName(path).c_str());
    }
  }
  closedir(dir);
  return ok;
}

bool NameLess(const GameFile& a, const GameFile& b) { return CompareNoCase(a.name.c_str(), b.name.c_str()) < 0; }
}  // namespace

std::string PrintableName(const std::string& name) {
  std::string shown;
  for (unsigned char c : name) {
    if (c >= 0x20 && c <= 0x7E) {
      shown += char(c);
    } else {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02X", c);
      shown += hex;
    }
  }
  return shown;
}

const char* EntryNameProblem(const char* name) {
  size_t length = strlen(name);
  if (length == 0) return "the name is empty";
  if (length >= kEntryNameSize) return "the name is longer than 259 characters, the most an entry name can hold";
  for (const char* p = name; *p; ++p) {
    unsigned char c = (unsigned char)*p;
    if (c < 0x20 || c > 0x7E)
      return "the name holds a byte outside printable ASCII (0x20-0x7E); non-ASCII bytes are refused because "
             "single-byte ANSI names mean different letters on different Windows code pages";
  }
  if (name[0] == '\\' || name[0] == '/') return "the name is absolute";
  if (strchr(name, ':')) return "the name holds a drive or a colon (':')";
  for (const char* part = name;;) {
    const char* end = part;
    while (*end && *end != '\\' && *end != '/') ++end;
    size_t n = size_t(end - part);
    if (n == 2 && part[0] == '.' && part[1] == '.') return "the name has a '..' part";
    if (n == 0 || (n == 1 && part[0] == '.')) return "the name has an empty or '.' folder part";
    if (!*end) break;
    part = end + 1;
  }
  return nullptr;
}

uint64_t FileTimeFromUnix(int64_t seconds, long nanoseconds) {
  const int64_t kSecondsBefore1970 = int64_t(kUnixEpochFileTime / 10000000ull);
  if (seconds < -kSecondsBefore1970) return 0;
  return uint64_t(seconds + kSecondsBefore1970) * 10000000ull + uint64_t(nanoseconds / 100);
}

std::string ManifestText(const std::vector<GameFile>& files) {
  std::string text;
  for (const GameFile& f : files) text += f.name + "\r\n";
  return text;
}

bool ScanGameFolder(const char* root, std::vector<GameFile>* files, std::string* error, bool withManifest) {
  files->clear();
  error->clear();
  struct stat st;
  if (stat(root, &st) != 0 || !S_ISDIR(st.st_mode)) {
    *error = std::string(root) + " is not a folder";
    return false;
  }
  std::vector<GameFile> found;
  bool ok = Walk(root, "", &found, error);

  // The manifest is always the generated one; a file of that name in the folder is not packed.
  if (!withManifest) {
    for (const GameFile& f : found) {
      if (CompareNoCase(f.name.c_str(), kManifestName) == 0) {
        AddLine(error, "refused " + PrintableName(f.name) + ": an add-on package must not carry the install manifest");
        ok = false;
      }
    }
  }
  found.erase(std::remove_if(found.begin(), found.end(),
                             [](const GameFile& f) { return CompareNoCase(f.name.c_str(), kManifestName) == 0; }),
              found.end());
  std::sort(found.begin(), found.end(), NameLess);

  for (const GameFile& f : found) {
    if (const char* problem = EntryNameProblem(f.name.c_str())) {
      AddLine(error, "refused " + PrintableName(f.name) + ": " + problem);
      ok = false;
    }
  }
  for (size_t i = 1; i < found.size(); ++i) {
    if (CompareNoCase(found[i - 1].name.c_str(), found[i].name.c_str()) == 0) {
      AddLine(error, "refused " + PrintableName(found[i].name) + ": the same name as " +
                         PrintableName(found[i - 1].name) + " when letter case is ignored");
      ok = false;
    }
  }
  if (!ok) return false;
  if (!withManifest) {
    *files = std::move(found);
    return true;
  }

  GameFile manifest;
  manifest.name = kManifestName;
  manifest.time = found.empty() ? kUnixEpochFileTime : 0;  // an otherwise empty folder gets 1970
  for (const GameFile& f : found) manifest.time = std::max(manifest.time, f.time);
  found.insert(std::upper_bound(found.begin(), found.end(), manifest, NameLess), manifest);
  GameFile& placed = *std::find_if(found.begin(), found.end(), [](const GameFile& f) { return f.path.empty(); });
  placed.content = ManifestText(found);
  placed.size = placed.content.size();
  *files = std::move(found);
  return true;
}
