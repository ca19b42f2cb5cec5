// The game folder as the packer sees it: every file below the folder, named as the installer names it
// (relative, backslash separators), checked, sorted the way the package lists its entries, plus the
// install manifest that the packer generates. Links are followed: they are the maker's own, and the
// package holds what the folder shows.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The install manifest's entry name; a file of that name (any letter case) in the game folder is replaced.
extern const char kManifestName[];

struct GameFile {
  std::string name;      // entry name: relative, backslash separators
  std::string path;      // where the file lies on disk; empty for the generated manifest
  std::string content;   // the generated manifest's bytes (path empty)
  uint64_t size;         // bytes
  uint64_t time;         // modification time as a Windows FILETIME (UTC)
};

// Why an entry name cannot go into a package, or null when it can: too long for the 260-byte field, a
// byte outside printable ASCII, or refused by the installer's entry-name rules (archive/entry_name.h).
const char* EntryNameProblem(const char* name);

// Two names that Windows cannot hold side by side, letter case ignored: two files of one name ("a.txt",
// "A.TXT"), or a file where the other needs a folder ("data", "Data\x"). Folders that differ only in case
// ("Data\x", "data\y") are one folder on Windows that holds both files: no clash.
struct CaseClash {
  std::string name;  // the later name in directory order
  std::string text;  // what it meets, to follow "NAME: "
};
// Every name that meets an earlier one (one clash per name).
std::vector<CaseClash> FindCaseClashes(std::vector<std::string> names);

// FILETIME (100 ns since 1601-01-01 UTC) of a Unix time; times before 1601 give 0.
uint64_t FileTimeFromUnix(int64_t seconds, long nanoseconds);

// The manifest text for entries in directory order: one line per name, each ended by CR LF.
std::string ManifestText(const std::vector<GameFile>& files);

// A file packed beside the folder's own under an entry name of its choosing (scripts/build adds the
// uninstaller it builds so, and never writes into the maker's folder).
struct AddedFile {
  std::string name;  // entry name, either separator
  std::string path;
};

// Scans root into files, in ascending case-insensitive name order, the added files and the generated
// manifest included (its time is the newest time among the other files). A link to a file is taken as
// that file, a link to a folder as that folder; each link followed and each empty folder (a package
// holds files only) gets a line "zpack: ..." on standard error. On a refused name or path (all of them
// are listed: a dangling link, a loop, what is neither a file nor a folder) or a read problem, returns
// false with the reasons and what to do in error, one per line; paths are named below root as given.
// Without withManifest (an add-on package) no manifest is generated and a file of that name is refused,
// since installing the add-on would replace the game's manifest with it.
bool ScanGameFolder(const char* root, std::vector<GameFile>* files, std::string* error, bool withManifest = true,
                    const std::vector<AddedFile>& added = {});

// A name as it can be shown in a message: bytes outside printable ASCII as \xNN.
std::string PrintableName(const std::string& name);
