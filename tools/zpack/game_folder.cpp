#include "tools/zpack/game_folder.h"

#include <ctype.h>
#include <dirent.h>
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>

#include "archive/entry_name.h"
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
  switch (FindEntryNameFault(name)) {
    case EntryNameFault::None: return nullptr;
    case EntryNameFault::Absolute: return "the name is absolute";
    case EntryNameFault::Colon: return "the name holds a drive or a colon (':')";
    case EntryNameFault::ParentPart: return "the name has a '..' part";
    case EntryNameFault::EmptyPart: return "the name has an empty part (a doubled or trailing separator)";
    case EntryNameFault::TrailingDotOrSpace:
      return "a part of the name ends in a dot or a space (a '.' part too), which Windows drops: the file would "
             "be written under another name";
    case EntryNameFault::ReservedCharacter:
      return "the name holds a character that Windows file names cannot hold (< > \" | ? *)";
    case EntryNameFault::ControlCharacter: return "the name holds a control character";
    case EntryNameFault::DeviceName:
      return "a part of the name is a Windows device name (CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-COM9, "
             "LPT0-LPT9), with or without an extension";
  }
  return "the name is refused";
}

std::vector<CaseClash> FindCaseClashes(std::vector<std::string> names) {
  // Directory order, and a fixed order among names equal but for case, so that the messages are stable.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    int order = CompareNoCase(a.c_str(), b.c_str());
    return order ? order < 0 : a < b;
  });
  struct Seen {
    std::string spelling;  // the file or folder as the first name to reach it spelt it
    std::string owner;     // that name
    bool isFile;
  };
  std::map<std::string, Seen> seen;  // by the lower-case spelling
  std::vector<CaseClash> clashes;
  for (const std::string& name : names) {
    // The name's folders first, then the name itself.
    for (size_t end = 0; end != std::string::npos;) {
      end = name.find_first_of("\\/", end + 1);
      bool isFile = end == std::string::npos;
      std::string spelling = name.substr(0, end);
      std::string key = spelling;
      for (char& c : key) c = char(tolower((unsigned char)c));
      auto found = seen.find(key);
      if (found == seen.end()) {
        seen[key] = Seen{spelling, name, isFile};
        continue;
      }
      // In this order a file comes before every name that runs through it as a folder.
      const Seen& s = found->second;
      if (!isFile && !s.isFile) continue;  // one folder, however it is spelt: its files all land in it
      std::string text = isFile ? "the same name as " + PrintableName(s.owner) + " when letter case is ignored"
                                : "its folder " + PrintableName(spelling) + " and the file " + PrintableName(s.owner) +
                                      " cannot both be on Windows (letter case is ignored)";
      clashes.push_back(CaseClash{name, text});
      break;  // one clash per name
    }
  }
  return clashes;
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
  // The generated manifest takes its place among the names: "uninstall" as a file would meet its folder.
  std::vector<std::string> names;
  if (withManifest) names.push_back(kManifestName);
  for (const GameFile& f : found) names.push_back(f.name);
  for (const CaseClash& clash : FindCaseClashes(names)) {
    AddLine(error, "refused " + PrintableName(clash.name) + ": " + clash.text);
    ok = false;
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
