#include "engine/install_state.h"

char gInstallFolder[kPathSize];
char gChosenFolder[kPathSize];
char gGroupFolder[kPathSize] = "Vantrel\\Zarlo";
int gMakerGroupChoice = 1;
int gDesktopIcons = 1;
int gRepairFlag = 0;
bool gFirstInstallation;
int gInstallFolderMade;

namespace {
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
}  // namespace

FolderRule FolderPathRule(const char* folder, size_t longestName) {
  const size_t length = TextLength(folder);
  if (length == 0 || !IsPathSeparator(folder[length - 1])) return FolderRule::NotBelowARoot;
  size_t parts;  // where the parts checked below begin
  if (IsLetter(folder[0]) && folder[1] == ':' && IsPathSeparator(folder[2])) {
    parts = 3;
  } else if (IsPathSeparator(folder[0]) && IsPathSeparator(folder[1])) {
    // A server and a share; "\\?\" and "\\.\" name the system's own namespaces and devices instead.
    if (folder[2] == '?' || (folder[2] == '.' && IsPathSeparator(folder[3]))) return FolderRule::NotBelowARoot;
    parts = 2;
  } else {
    return FolderRule::NotBelowARoot;
  }
  // Never a drive's or a share's root: a network path needs its server, its share and a folder.
  size_t needed = parts == 2 ? 3 : 1;
  for (size_t start = parts; start < length;) {
    size_t end = start;
    while (!IsPathSeparator(folder[end])) ++end;
    const size_t size = end - start;
    if (size == 0 || folder[end - 1] == '.' || folder[end - 1] == ' ') return FolderRule::NotBelowARoot;
    if (needed) --needed;
    start = end + 1;
  }
  if (needed) return FolderRule::NotBelowARoot;
  return length + longestName >= kPathSize ? FolderRule::NoRoom : FolderRule::Kept;
}
