// The uninstall run: every file of the install manifest goes, then the folders it leaves empty, then (on
// request) what the user added, then the game's per-user application data. Every removal goes one part
// at a time through held folders, so nothing outside the game's folders is reached.
#include "engine/uninstall_run.h"

#include <cstring>

#include "archive/entry_name.h"
#include "base/ui_text.h"
#include "engine/addon_manifest.h"
#include "engine/install_state.h"
#include "platform/file_access.h"
#include "platform/held_folder.h"
#include "platform/memory_blocks.h"
#include "platform/process_state.h"
#include "platform/run_log.h"
#include "platform/text.h"

void WalkManifest(char* data, uint32_t size, ManifestNameHandler onName, void* context) {
  uint32_t at = 0;
  uint32_t start = 0;
  while (at < size) {
    // Bytes from 0x80 up belong to the name; only control bytes end it.
    if (static_cast<unsigned char>(data[at]) >= 0x20) {
      ++at;
      continue;
    }
    data[at] = 0;
    const char* name = data + start;
    // A name longer than any path, or one the entry-name rules refuse, is never acted on: no extraction
    // wrote it, and Windows could take it for another file, a device or a place outside the installation
    // folder. The rules refuse an empty name too (a manifest that opens with a line end).
    if (TextLength(name) < kPathSize && !IsUnsafeEntryName(name)) onName(name, context);
    while (at < size && static_cast<unsigned char>(data[at]) < 0x20) ++at;
    start = at;
  }
  // A last name without a line end after it is left alone.
}

void (*gAfterManifestRead)();

namespace {
const char kIncompleteText[] = "The uninstallation did not complete: the shortcuts and the records stay";

// A drive ("D:") or the root of the current drive ("\") is never a folder of the chain.
bool IsDriveOrEmpty(const char* path) {
  if (!path[0]) return true;
  if (path[0] == '\\' && !path[1]) return true;
  return path[1] == ':' && !path[2];
}

// Holds the folder that contains path (an absolute path without a final backslash) and names path's
// last part; null when the path has no folder above it.
FolderHandle HoldContainingFolder(const char* path, PartName* last) {
  const char* part = LastPathPart(path);
  if (part == path || !MakePartName(part, TextLength(part), last)) return nullptr;
  char parent[kPathSize];
  CopyText(parent, sizeof parent, path);
  parent[part - path] = 0;  // keeps the backslash, so "D:\" stays the drive's root
  return HoldFolder(parent);
}

// Removes the folder at path when it is empty and not reserved: the run's game folder through the run's
// hold of it (never a link), any other when it is reached as itself from its parent; true when it is gone
// (or was not there).
bool RemoveEmptyFolder(const char* path) {
  if (FolderHandle held = HeldGameFolder(path)) {
    if (IsReservedFolder(held)) return false;
    const DeleteResult deleted = DeleteGameFolder(path);
    return deleted == DeleteResult::Deleted || deleted == DeleteResult::Missing;
  }
  PartName name;
  FolderHandle parent = HoldContainingFolder(path, &name);
  if (!parent) return false;
  PartKind found = PartKind::Other;
  FolderHandle self = HoldPart(parent, name, false, &found);
  bool gone = !self && found == PartKind::Missing;
  if (self) {
    gone = !IsReservedFolder(self) && DeletePart(parent, name) == DeleteResult::Deleted;
    ReleaseFolder(self);
  }
  ReleaseFolder(parent);
  return gone;
}

// A climb from a folder up: it ends at the first folder that stays, or after the levels asked for.
struct Climb {
  int left;  // folders still to try; negative: up to the drive's root
  int removed;
  bool stopped;
};

void RemoveChainFolder(const char* folder, void* context) {
  Climb& climb = *static_cast<Climb*>(context);
  if (climb.stopped || climb.left == 0) return;
  if (climb.left > 0) --climb.left;
  climb.stopped = !RemoveEmptyFolder(folder);
  if (!climb.stopped) ++climb.removed;
}

// The manifest's removal: the folders held on the way to the last name, and what stayed.
struct ManifestRemoval {
  HeldPath held;
  RemovalReport* report;
  bool uninstallerRuns;  // the installed uninstaller is left for later
};

// Deletes one installed file; the walk to it has deleted the folders the last name left behind, when
// that left them empty.
void RemoveInstalledFile(const char* name, void* context) {
  ManifestRemoval& removal = *static_cast<ManifestRemoval*>(context);
  if (removal.uninstallerRuns && CompareNoCase(name, kInstalledUninstaller) == 0) return;
  char path[kPathSize];
  CopyText(path, sizeof path, gInstallFolder);
  AppendText(path, sizeof path, name);
  PartKind met = PartKind::Other;
  if (!WalkToFolderOf(removal.held, gInstallFolder, name, false, &met)) {
    // A folder that is missing, a file, or a link on the way holds nothing of the game; one that is there
    // but does not open (no access) may still hold the file, which then stays.
    if (met == PartKind::Other) NoteLeftOver(removal.report, path);
    return;
  }
  PartName leaf;
  if (!MakeLastPartName(name, &leaf)) return;
  const DeleteResult deleted = DeletePart(HeldFolderOf(removal.held), leaf);
  if (deleted != DeleteResult::Deleted && deleted != DeleteResult::Missing) NoteLeftOver(removal.report, path);
}

// A manifest read into the first half of a memory block twice its size, through the held installation
// folder; null when it cannot be read or is empty. The game's manifest is required (the file layer's
// message says why it cannot be had); the add-on's is there only when the add-on was installed, and a
// missing one is quietly none.
char* ReadManifest(const char* relative, bool required, uint32_t* size) {
  *size = 0;
  char shown[kPathSize];  // the name the messages give
  CopyText(shown, sizeof shown, gInstallFolder);
  if (required) AppendText(shown, sizeof shown, kManifestName);  // as the game's has always been named
  else AppendText(shown, sizeof shown, relative);
  HeldPath held = {};
  PartKind met = PartKind::Other;
  PartName leaf;
  FileHandle file = nullptr;
  if (WalkToFolderOf(held, gInstallFolder, relative, false, &met) && MakeLastPartName(relative, &leaf) &&
      (required || ProbePart(HeldFolderOf(held), leaf) != PartKind::Missing))
    file = OpenFileIn(HeldFolderOf(held), leaf, shown);
  else if (required)
    ShowNamedMessage(kOpenFailedText, shown);
  ResetHeldPath(held);
  if (!file) return nullptr;
  *size = GetFileLength(file);
  char* data = nullptr;
  if (*size == 0 && required) ShowNamedMessage(kOpenFailedText, shown);  // an empty manifest names nothing
  else if (*size && *size <= 0x3FFFFFFFu) data = static_cast<char*>(AllocateBlock(int32_t(*size * 2), false));
  // A short read has shown its message; the block is zero-filled, so the walk sees line ends after it.
  if (data) ReadFromFile(file, data, *size);
  CloseFile(file);
  return data;
}

// Removes what the manifest names (the data is consumed: its line ends become NULs).
void RemoveManifestFiles(char* data, uint32_t size, RemovalReport* report, bool uninstallerRuns) {
  ManifestRemoval removal = {};
  removal.report = report;
  // The manifest lists its names folder by folder: a folder is tried when the walk leaves it, so each
  // goes as soon as its last file is gone, for one attempt per folder rather than per file.
  removal.held.deleteLeft = true;
  removal.uninstallerRuns = uninstallerRuns;
  WalkManifest(data, size, RemoveInstalledFile, &removal);
  DeleteEmptiedFolders(removal.held);
  ResetHeldPath(removal.held);
}

// Writes count bytes from source into a new file name in folder; quiet, since it only repairs.
bool PutFile(FolderHandle folder, const char* name, FileHandle source, const char* bytes, uint32_t count) {
  PartName part;
  if (!MakePartName(name, TextLength(name), &part) || ProbePart(folder, part) != PartKind::Missing) return false;
  FileHandle file = CreateFileIn(folder, part, nullptr);
  if (!file) return false;
  bool written = true;
  if (bytes) {
    written = WriteToFile(file, bytes, count);
  } else {
    static char piece[65536];
    for (uint32_t left = GetFileLength(source); written && left;) {
      const uint32_t n = left < sizeof piece ? left : uint32_t(sizeof piece);
      written = ReadFromFile(source, piece, n) && WriteToFile(file, piece, n);
      left -= n;
    }
  }
  CloseFile(file);
  if (!written) DeletePart(folder, part);
  return written;
}

// When files stay, the uninstaller must be there to be run again: its manifests and its program (this
// running copy's file) go back where the records and the uninstall shortcut expect them.
void RestoreUninstaller(const char* manifest, uint32_t size, const char* addOnManifest, uint32_t addOnSize) {
  // Each goes back under the name the package or the add-on setup gave it.
  struct Restored {
    const char* name;
    const char* bytes;  // null: this program's own file
    uint32_t size;
  } const restored[] = {{"UnInstall\\Manifest.txt", manifest, size},
                        {kAddOnManifestName, addOnManifest, addOnSize},
                        {kInstalledUninstaller, nullptr, 0}};
  for (const Restored& r : restored) {
    if (r.name == kAddOnManifestName && !addOnManifest) continue;
    HeldPath held = {};
    PartKind met = PartKind::Other;
    FileHandle program = r.bytes ? nullptr : OpenProgramFile();
    if (WalkToFolderOf(held, gInstallFolder, r.name, true, &met) && (r.bytes || program))
      PutFile(HeldFolderOf(held), LastPathPart(r.name), program, r.bytes, r.size);
    if (program) CloseFile(program);
    ResetHeldPath(held);
  }
}

void RemoveApplicationData() {
  // Without the shell's folder the bare "\Vantrel\Zarlo" would name a folder at the drive's root.
  FolderHandle appData = HoldApplicationDataFolder();
  if (!appData) return;
  PartName maker, game;
  MakePartName("Vantrel", 7, &maker);
  MakePartName("Zarlo", 5, &game);
  // Neither the maker's folder nor the game's is removed when it is a link: other programs may reach
  // their own data through it.
  PartKind found = PartKind::Other;
  if (FolderHandle makerFolder = HoldPart(appData, maker, false, &found)) {
    if (FolderHandle gameFolder = HoldPart(makerFolder, game, false, &found)) {
      RemoveBelow(gameFolder, nullptr, "");
      ReleaseFolder(gameFolder);
      DeletePart(makerFolder, game);
    }
    ReleaseFolder(makerFolder);
    DeletePart(appData, maker);  // only when it is empty
  }
  ReleaseFolder(appData);
}

// What stays below a folder, listed in the log one part a line, as the user finds it: files, links (as
// links), and folders that hold nothing. Through held folders, like every walk below a game folder.
struct Listing {
  FolderHandle folder;
  char* path;      // the folder's path, and the part's while it is listed
  size_t length;   // of the folder's path
  int depth;
  uint32_t parts;  // parts seen in the folder
  const char* leaving;  // a path that goes later (the running uninstaller); null: none
};

void LogPart(const PartName& name, PartKind kind, void* context) {
  Listing& listing = *static_cast<Listing*>(context);
  ++listing.parts;
  char shown[kPathSize];
  PartNameText(name, shown, sizeof shown);
  listing.path[listing.length] = 0;
  AppendText(listing.path, kPathSize, "\\");
  AppendText(listing.path, kPathSize, shown);
  if (listing.leaving && CompareNoCase(listing.path, listing.leaving) == 0) {
    listing.path[listing.length] = 0;
    return;
  }
  PartKind found = PartKind::Other;
  FolderHandle below =
      kind == PartKind::Folder && listing.depth < 64 ? HoldPart(listing.folder, name, false, &found) : nullptr;
  if (below) {
    Listing inner = {below, listing.path, TextLength(listing.path), listing.depth + 1, 0, listing.leaving};
    ListFolder(below, LogPart, &inner);
    ReleaseFolder(below);
    if (!inner.parts) LogFormat("Stays: %s\\", listing.path);
  } else if (kind == PartKind::Folder) {
    LogFormat("Stays: %s\\ (not listed)", listing.path);
  } else {
    LogFormat(kind == PartKind::Link ? "Stays: %s (a link)" : "Stays: %s", listing.path);
  }
  listing.path[listing.length] = 0;
}

void LogWhatStays(const char* folder, const char* leaving) {
  if (!RunLogIsOpen()) return;
  char path[kPathSize];
  CopyText(path, sizeof path, folder);
  DropFinalBackslash(path);
  if (FolderHandle self = HeldGameFolder(path)) {
    Listing listing = {self, path, TextLength(path), 0, 0, leaving};
    ListFolder(self, LogPart, &listing);
  }
}

void ShowFilesLeft(const RemovalReport& report) {
  char names[kMessageSize / 2] = "";
  for (uint32_t i = 0; i < report.left && i < kReportedNames; ++i) {
    if (i) AppendText(names, sizeof names, "\n");
    AppendText(names, sizeof names, report.names[i]);
  }
  char more[64] = "";
  if (report.left > kReportedNames) FormatText(more, sizeof more, Text(FilesLeftMore), report.left - kReportedNames);
  FormatText(gMessageBuffer, sizeof gMessageBuffer, "%s\n\n%s%s\n\n%s", Text(FilesLeft), names, more,
             Text(FilesLeftAdvice));
  ShowMessage(gMessageBuffer);
}
}  // namespace

bool WalkFolderChain(const char* base, const char* sub, FolderHandler onFolder, void* context) {
  // Without a base the chain would start in the current folder or at the root of the current drive.
  if (!base[0]) return false;
  char path[kPathSize];
  if (!CopyText(path, sizeof path, base)) return false;
  if (!EndsWithChar(path, '\\') && !AppendText(path, sizeof path, "\\")) return false;
  if (!AppendText(path, sizeof path, sub)) return false;
  size_t length = DropFinalBackslash(path);

  if (!IsDriveOrEmpty(path)) onFolder(path, context);
  // The first character is never examined; a backslash right after "D:" is the drive root's.
  for (size_t i = length; i-- > 1;) {
    if (path[i] != '\\') continue;
    path[i] = 0;
    bool driveRoot = (i == 1 || i == 2) && path[1] == ':';
    if (!driveRoot && !IsDriveOrEmpty(path)) onFolder(path, context);
  }
  return true;
}

void RemoveFolderChain(const char* base, const char* sub) {
  if (!sub[0]) {
    // Climbing from base: each folder is asked for through the one above it, by name, since folders
    // above a game folder may lawfully be links; the first that stays ends the climb.
    Climb climb = {-1, 0, false};
    WalkFolderChain(base, "", RemoveChainFolder, &climb);
    return;
  }
  // Below base: the sub's folders are held as themselves from base, and removed from the deepest up.
  char name[kPathSize];
  if (!CopyText(name, sizeof name, sub)) return;
  DropFinalBackslash(name);
  if (!AppendText(name, sizeof name, "\\")) return;
  HeldPath held = {};
  PartKind met = PartKind::Other;
  WalkToFolderOf(held, base, name, false, &met);
  DeleteEmptiedFolders(held);
  ResetHeldPath(held);
}

bool RemoveInstalledUninstaller() {
  HeldPath held = {};
  PartKind met = PartKind::Other;
  PartName leaf;
  bool gone = true;
  if (WalkToFolderOf(held, gInstallFolder, kInstalledUninstaller, false, &met) &&
      MakeLastPartName(kInstalledUninstaller, &leaf)) {
    const DeleteResult deleted = DeletePart(HeldFolderOf(held), leaf);
    gone = deleted == DeleteResult::Deleted || deleted == DeleteResult::Missing;
    if (!gone) {
      char path[kPathSize];
      CopyText(path, sizeof path, gInstallFolder);
      AppendText(path, sizeof path, kInstalledUninstaller);
      NoteLeftOver(nullptr, path);
    }
    DeleteEmptiedFolders(held);
  }
  ResetHeldPath(held);
  RemoveFolderChain(gInstallFolder, "");
  return gone;
}

int RemoveFolderLevels(const char* folder, int levels) {
  Climb climb = {levels, 0, false};
  if (levels > 0) WalkFolderChain(folder, "", RemoveChainFolder, &climb);
  return climb.removed;
}

void RemoveFolderTree(const char* path, RemovalReport* report) {
  char folder[kPathSize];
  if (!CopyText(folder, sizeof folder, path)) return;
  const size_t length = DropFinalBackslash(folder);
  // Never a whole drive ("D:", or "" and "\" for the current one), never a relative name.
  if (length == 0 || (length == 2 && folder[1] == ':')) return;
  // The folder as the run holds it (held now if the run has not needed it yet): what it holds goes
  // through that hold, wherever the folder's name has led since.
  PartKind found = PartKind::Missing;
  FolderHandle self = HoldGameFolder(folder, nullptr, &found);
  if (!self) {
    // Nothing there, or a file, is nothing to remove; a folder that does not open is refused.
    if (found == PartKind::Other) NoteLeftOver(report, folder);
    return;
  }
  if (IsLinkedGameFolder(folder) || IsReservedFolder(self)) {
    NoteLeftOver(report, folder);
    return;
  }
  // A folder that is not empty afterwards keeps its dot folders on purpose or what was noted below.
  RemoveBelow(self, report, folder);
  const DeleteResult deleted = DeleteGameFolder(folder);
  if (deleted != DeleteResult::Deleted && deleted != DeleteResult::Missing && deleted != DeleteResult::NotEmpty)
    NoteLeftOver(report, folder);
}

bool RunUninstall(OrphanedFilesOffer offerOrphanedFiles, bool uninstallerRuns) {
  // An installation folder that is empty or relative would make every name of the manifest relative to
  // the current folder or the current drive: there is nothing of the game to remove then.
  if (FolderPathRule(gInstallFolder, TextLength(kManifestName + 1)) != FolderRule::Kept) {
    LogText(kIncompleteText);
    return false;
  }
  uint32_t size = 0, addOnSize = 0;
  char* manifest = ReadManifest(kManifestName + 1, true, &size);
  char* addOnManifest = manifest ? ReadManifest(kAddOnManifestName, false, &addOnSize) : nullptr;
  RemovalReport report = {};
  // Only the game's own records show the folder is the game's: without a manifest nothing in or above
  // it is touched, and no forced removal is offered.
  if (manifest) {
    // The walks consume the manifests; the second half of each block keeps it whole in case it must go back.
    memcpy(manifest + size, manifest, size);
    if (addOnManifest) memcpy(addOnManifest + addOnSize, addOnManifest, addOnSize);
    if (gAfterManifestRead) gAfterManifestRead();
    if (addOnManifest) {
      LogFormat("Removing the files that %s%s names", gInstallFolder, kAddOnManifestName);
      RemoveManifestFiles(addOnManifest, addOnSize, &report, uninstallerRuns);
    }
    LogFormat("Removing the files that %s%s names", gInstallFolder, kManifestName + 1);
    RemoveManifestFiles(manifest, size, &report, uninstallerRuns);
    RemoveFolderChain(gInstallFolder, "");
    char folder[kPathSize];
    CopyText(folder, sizeof folder, gInstallFolder);
    DropFinalBackslash(folder);
    // The folder survives when the run still holds it: the chain lets go of it only once it is gone.
    if (offerOrphanedFiles && HeldGameFolder(folder)) {
      if (offerOrphanedFiles()) {
        // The forced removal tries everything there again, the manifest's leftovers included.
        LogText("Removing everything else in the installation folder");
        report = RemovalReport{};
        RemoveFolderTree(gInstallFolder, &report);
        RemoveFolderChain(gInstallFolder, "");
      } else {
        char uninstaller[kPathSize];
        const bool named = uninstallerRuns && CopyText(uninstaller, sizeof uninstaller, gInstallFolder) &&
                           AppendText(uninstaller, sizeof uninstaller, kInstalledUninstaller);
        LogWhatStays(folder, named ? uninstaller : nullptr);
      }
    }
  }
  RemoveApplicationData();
  LogText("Removed the game's application data");
  if (manifest && report.left) {
    RestoreUninstaller(manifest + size, size, addOnManifest ? addOnManifest + addOnSize : nullptr, addOnSize);
    ShowFilesLeft(report);
  }
  FreeBlock(addOnManifest);
  FreeBlock(manifest);
  const bool complete = manifest && report.left == 0;
  if (!complete) LogText(kIncompleteText);
  return complete;
}
