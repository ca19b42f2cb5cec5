// The game folder as the packer sees it: every regular file below the folder, named as the installer
// names it (relative, backslash separators), checked, sorted the way the package lists its entries, plus
// the install manifest that the packer generates.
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
// byte outside printable ASCII, absolute, with a drive or colon, or with an empty, "." or ".." part.
const char* EntryNameProblem(const char* name);

// FILETIME (100 ns since 1601-01-01 UTC) of a Unix time; times before 1601 give 0.
uint64_t FileTimeFromUnix(int64_t seconds, long nanoseconds);

// The manifest text for entries in directory order: one line per name, each ended by CR LF.
std::string ManifestText(const std::vector<GameFile>& files);

// Scans root into files, in ascending case-insensitive name order, the generated manifest included (its
// time is the newest time among the other files). On a refused name (all of them are listed) or a read
// problem, returns false with the reasons in error, one per line.
// Without withManifest (an add-on package) no manifest is generated and a file of that name is refused,
// since installing the add-on would replace the game's manifest with it.
bool ScanGameFolder(const char* root, std::vector<GameFile>* files, std::string* error, bool withManifest = true);

// A name as it can be shown in a message: bytes outside printable ASCII as \xNN.
std::string PrintableName(const std::string& name);
