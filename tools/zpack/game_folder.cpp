/*
 * Turns a game folder into the sorted list of files to pack. ScanGameFolder walks the folder with
 * Walk, adds the --add files, drops or refuses files named like the manifest, sorts by name
 * without regard to case, and checks every name with EntryNameProblem and FindCaseClashes. Each
 * problem is appended as a line of error and the scan goes on, so one run reports them all; true
 * comes back only when there were none. For a game, the generated manifest is inserted in its
 * sorted place, held in memory and marked by an empty path.
 */
#include "tools/zpack/game_folder.h"

#include <ctype.h>
#include <dirent.h>
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "archive/entry_name.h"
#include "archive/format.h"
#include "platform/text.h"

const char kManifestName[] = "UnInstall\\Manifest.txt";

namespace {
const uint64_t kUnixEpochFileTime = 116444736000000000ull;  // 1970-01-01 as a FILETIME

// Joins one scan's problems into a single text, one per line, with no newline before the first.
void AddLine(std::string* error, const std::string& line) {
  if (!error->empty()) *error += '\n';
  *error += line;
}

const char kRename[] = "; rename it, and wherever the game's own files refer to it by name, there as well";

// What a thing that is neither a file nor a folder is called.
const char* KindName(mode_t mode) {
  if (S_ISFIFO(mode)) return "a named pipe (FIFO)";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "neither a file nor a folder";
}

// The walk below the game folder. Every line names a path as root + "/" + the relative name.
struct Walk {
  std::string root;
  std::vector<GameFile>* files;
  std::string* error;
  // Holds the device and inode of the folder being read and of each folder above it up to the
  // root; only these count as a loop, so two links to one other folder are both packed.
  std::vector<std::pair<dev_t, ino_t>> within;  // the folders the walk is in: a link to one is a loop
  bool ok = true;

  void Refuse(const std::string& path, const std::string& text) {
    AddLine(error, "refused " + PrintableName(path) + ": " + text);
    ok = false;
  }

  void Folder(const std::string& relative, const struct stat& self) {
    std::string folder = relative.empty() ? root : root + "/" + relative;
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
      AddLine(error, "cannot read the folder " + PrintableName(folder) + ": " + strerror(errno) +
                         "; make it readable, or remove it");
      ok = false;
      return;
    }
    std::vector<std::string> names;  // sorted, so that the lines come in the same order on every machine
    while (dirent* d = readdir(dir))
      if (strcmp(d->d_name, ".") != 0 && strcmp(d->d_name, "..") != 0) names.push_back(d->d_name);
    closedir(dir);
    std::sort(names.begin(), names.end());
    if (names.empty())
      fprintf(stderr, "zpack: note: %s is an empty folder, not packed: a package holds files only, so the game "
              "must make this folder itself\n", PrintableName(folder).c_str());
    // Pushed after the folder is read and popped after its entries, so only an entry's ancestors
    // are checked.
    within.push_back({self.st_dev, self.st_ino});
    for (const std::string& name : names) Entry(relative.empty() ? name : relative + "/" + name);
    within.pop_back();
  }

  void Entry(const std::string& child) {
    std::string path = root + "/" + child;
    struct stat st;
    // lstat reports on the link itself, so a link is recognised before it is followed.
    if (lstat(path.c_str(), &st) != 0) {
      AddLine(error, "cannot read " + PrintableName(path) + ": " + strerror(errno) + "; make it readable, or remove it");
      ok = false;
      return;
    }
    bool isLink = S_ISLNK(st.st_mode);
    std::string link;  // the link's own text, as the maker wrote it
    if (isLink) {
      char target[4096];
      ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
      // On a failed readlink the text is empty, so the messages still read, just without a target.
      link = std::string(target, n > 0 ? size_t(n) : 0);
      // stat follows the link, so st now describes what it leads to, and the checks below treat a
      // followed link like that file or folder.
      if (stat(path.c_str(), &st) != 0) {
        if (errno == ELOOP)
          return Refuse(path, "the link -> " + PrintableName(link) + " leads round a circle of links to no file or "
                              "folder; make it lead to the file or folder meant, or remove it");
        if (errno == ENOENT || errno == ENOTDIR)
          return Refuse(path, "the link leads to " + PrintableName(link) + ", which does not exist; make it lead to "
                              "the file or folder meant, or remove it");
        return Refuse(path, "cannot follow the link -> " + PrintableName(link) + ": " + strerror(errno) +
                                "; make its target readable, or remove it");
      }
    }
    if (S_ISDIR(st.st_mode)) {
      for (const auto& folder : within)
        if (folder.first == st.st_dev && folder.second == st.st_ino)
          return Refuse(path, (isLink ? "the link -> " + PrintableName(link) + " leads to" : "it is") + " a folder it lies in, which would "
                              "hold itself for ever (a loop); remove the link, or make it lead elsewhere");
      if (isLink)
        fprintf(stderr, "zpack: followed the link %s -> %s: packed as the folder it leads to\n",
                PrintableName(path).c_str(), PrintableName(link).c_str());
      Folder(child, st);
    } else if (S_ISREG(st.st_mode)) {
      if (isLink)
        fprintf(stderr, "zpack: followed the link %s -> %s: packed as the file it leads to\n",
                PrintableName(path).c_str(), PrintableName(link).c_str());
      GameFile file;
      file.name = child;
      // Entry names use backslashes: "sounds/a.wav" becomes "sounds\a.wav".
      std::replace(file.name.begin(), file.name.end(), '/', '\\');
      file.path = path;
      file.size = uint64_t(st.st_size);
      // The modification time keeps its nanoseconds, rounded down to 100 ns by FileTimeFromUnix.
      file.time = FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
      files->push_back(file);
    } else {
      Refuse(path, std::string(isLink ? "the link -> " + PrintableName(link) + " leads to " : "") +
                       KindName(st.st_mode) + ", which a package cannot hold (files and folders only); remove it "
                       "from the folder");
    }
  }
};

bool NameLess(const GameFile& a, const GameFile& b) { return CompareNoCase(a.name.c_str(), b.name.c_str()) < 0; }
}  // namespace

std::string PrintableName(const std::string& name) {
  std::string shown;
  for (unsigned char c : name) {
    // A name holding a newline, such as "a", newline, "b", shows as "a\x0Ab"; printable bytes stay
    // as they are.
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
  // The length must stay below kEntryNameSize.
  if (length >= kEntryNameSize) return "the name is longer than 259 characters, the most an entry name can hold";
  for (const char* p = name; *p; ++p) {
    unsigned char c = (unsigned char)*p;
    // Checked before FindEntryNameFault, so the fault checks see printable ASCII only.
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
        // The first name to reach a spelling owns it; later names are measured against it.
        seen[key] = Seen{spelling, name, isFile};
        continue;
      }
      // In this order a file comes before every name that runs through it as a folder.
      const Seen& s = found->second;
      // Two files equal but for case, or a file and a folder, clash: the file "readme" followed by
      // "README\notes.txt" gives the second name the message "its folder README and the file
      // readme cannot both be on Windows".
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
  // Times before 1601 have no FILETIME and become 0. Otherwise 0 s becomes 116444736000000000, and
  // 1 s with 500 ns becomes 116444736010000005.
  if (seconds < -kSecondsBefore1970) return 0;
  return uint64_t(seconds + kSecondsBefore1970) * 10000000ull + uint64_t(nanoseconds / 100);
}

std::string ManifestText(const std::vector<GameFile>& files) {
  std::string text;
  // CRLF line ends, one name per entry in the order given, backslashes kept.
  for (const GameFile& f : files) text += f.name + "\r\n";
  return text;
}

bool ScanGameFolder(const char* root, std::vector<GameFile>* files, std::string* error, bool withManifest,
                    const std::vector<AddedFile>& added) {
  files->clear();
  error->clear();
  struct stat st;
  // stat follows a link, so a root that is a link to a folder is accepted.
  if (stat(root, &st) != 0 || !S_ISDIR(st.st_mode)) {
    *error = std::string(root) + " is not a folder; give the folder that holds the files to pack";
    return false;
  }
  std::vector<GameFile> found;
  Walk walk{root, &found, error, {}};
  while (walk.root.size() > 1 && walk.root.back() == '/') walk.root.pop_back();
  walk.Folder("", st);
  bool ok = walk.ok;
  for (const AddedFile& a : added) {
    GameFile file;
    file.name = a.name;
    std::replace(file.name.begin(), file.name.end(), '/', '\\');
    file.path = a.path;
    // An added file must be a regular file, or a link to one, since stat follows links; unlike
    // walked files it may lie anywhere.
    if (stat(a.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      AddLine(error, "cannot read " + PrintableName(a.path) + ", to be packed as " + PrintableName(file.name) +
                         ": it is no file");
      ok = false;
      continue;
    }
    file.size = uint64_t(st.st_size);
    file.time = FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    found.push_back(file);
  }

  // The manifest is always the generated one; a file of that name in the folder is not packed.
  if (!withManifest) {
    for (const GameFile& f : found) {
      // This catches both a manifest in an add-on's folder and an --add of that name; the removal
      // below applies to every package.
      if (CompareNoCase(f.name.c_str(), kManifestName) == 0) {
        AddLine(error, "refused " + PrintableName(f.name) +
                           ": an add-on package must not carry the install manifest; remove it from the add-on's folder");
        ok = false;
      }
    }
  }
  // Removing it before the sort and name checks keeps a folder's own manifest from clashing with
  // the generated one.
  found.erase(std::remove_if(found.begin(), found.end(),
                             [](const GameFile& f) { return CompareNoCase(f.name.c_str(), kManifestName) == 0; }),
              found.end());
  // NameLess ignores case only, but names equal apart from case are refused below, so any list
  // that passes has one order.
  std::sort(found.begin(), found.end(), NameLess);

  for (const GameFile& f : found) {
    if (const char* problem = EntryNameProblem(f.name.c_str())) {
      AddLine(error, "refused " + PrintableName(f.name) + ": " + problem + kRename);
      ok = false;
    }
  }
  // The generated manifest takes its place among the names: "uninstall" as a file would meet its folder.
  std::vector<std::string> names;
  if (withManifest) names.push_back(kManifestName);
  for (const GameFile& f : found) names.push_back(f.name);
  for (const CaseClash& clash : FindCaseClashes(names)) {
    AddLine(error, "refused " + PrintableName(clash.name) + ": " + clash.text + "; rename one of the two, and wherever "
                   "the game's own files refer to it by name, there as well");
    ok = false;
  }
  if (!ok) return false;
  if (!withManifest) {
    *files = std::move(found);
    return true;
  }

  GameFile manifest;
  manifest.name = kManifestName;
  // With no other file the manifest gets the FILETIME of 1970; otherwise it takes the newest time
  // among the files.
  manifest.time = found.empty() ? kUnixEpochFileTime : 0;  // an otherwise empty folder gets 1970
  for (const GameFile& f : found) manifest.time = std::max(manifest.time, f.time);
  // upper_bound keeps the list sorted by NameLess.
  found.insert(std::upper_bound(found.begin(), found.end(), manifest, NameLess), manifest);
  // The manifest is the only entry with an empty path: walked files carry their folder path, and
  // an --add with an empty path fails its stat and is refused.
  GameFile& placed = *std::find_if(found.begin(), found.end(), [](const GameFile& f) { return f.path.empty(); });
  // The text is made after the insertion, so the manifest lists itself too.
  placed.content = ManifestText(found);
  placed.size = placed.content.size();
  *files = std::move(found);
  return true;
}
