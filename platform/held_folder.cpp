// Walking below held folders, portable: a relative path one part at a time from the game folder, a file
// created new, and a tree removed depth first, all through the back end's single-part operations.
#include "platform/held_folder.h"

#include <cstring>

#include "platform/file_system.h"
#include "platform/run_log.h"

namespace {
// Deeper than this a removal does not descend: what lies there stays, and is reported.
constexpr int kMaxTreeDepth = 64;
// A part in use for now is tried this many times, this long apart: a virus scanner or the search indexer
// lets go of a file within moments; a program that keeps it open is not waited for longer.
constexpr int kBusyTries = 10;
constexpr uint32_t kBusyWait = 100;

// The game folders the run holds. A run has a few (the installation folder, two programs folders); a
// test of many runs in one process lets go of them between its cases.
struct GameFolder {
  char path[kPathSize];  // as first named, without a final backslash; empty: a free place
  FolderHandle folder;   // null when it was lost (let go for its deletion and not the same afterwards)
  ItemIdentity identity;
  bool linked;   // the folder itself is a link, held where it leads
  bool swapped;  // its name was found leading elsewhere, which has been said
};
GameFolder gGameFolders[16];

// path without its final backslash: the name a game folder is known by; false when it is not one.
bool GameFolderKey(const char* path, char* key) {
  if (!CopyText(key, kPathSize, path)) return false;
  DropFinalBackslash(key);
  return key[0] != 0;
}

GameFolder* FindGameFolder(const char* key) {
  for (GameFolder& held : gGameFolders)
    if (held.path[0] && CompareNoCase(held.path, key) == 0) return &held;
  return nullptr;
}

// True when the part name of parent is, as itself, the folder of that identity.
bool LeadsTo(FolderHandle parent, const PartName& name, const ItemIdentity& identity) {
  PartKind found = PartKind::Other;
  FolderHandle folder = HoldPart(parent, name, false, &found);
  ItemIdentity named;
  const bool same = folder && IdentityOf(folder, &named) && named == identity;
  if (folder) ReleaseFolder(folder);
  return same;
}

// Splits path (a final backslash aside) into the folder that holds it, with the separator after it (so
// that "D:\" stays the drive's root), and its last part; false for a root, which has no parent.
bool SplitPath(const char* path, char* parent, PartName* name) {
  if (!CopyText(parent, kPathSize, path)) return false;
  DropFinalBackslash(parent);
  const char* last = LastPathPart(parent);
  if (last == parent || !MakeLastPartName(parent, name)) return false;
  parent[last - parent] = 0;
  return true;
}

// The folder at path by name, links followed; with made, a missing folder is made first, and the
// missing ones above it, each as itself through the handle of the folder above it.
FolderHandle HoldOrMake(const char* path, int* made) {
  if (FolderHandle folder = HoldFolder(path)) return folder;
  char parent[kPathSize];
  PartName name;
  if (!made || !SplitPath(path, parent, &name)) return nullptr;
  FolderHandle above = HoldOrMake(parent, made);
  if (!above) return nullptr;
  PartKind found = PartKind::Other;
  FolderHandle folder = HoldPart(above, name, true, &found);
  ReleaseFolder(above);
  if (folder && found == PartKind::Missing) ++*made;
  return folder;
}

void ReleaseBelow(HeldPath& held, int keep) {
  for (; held.depth > keep; --held.depth) ReleaseFolder(held.folders[held.depth]);
  held.path[held.depth > 0 ? held.ends[held.depth] : 0] = 0;
}

// The part of held.path that folders[level] stands for.
bool PartOfLevel(const HeldPath& held, int level, PartName* part) {
  const size_t start = level > 1 ? held.ends[level - 1] + 1 : 0;
  return MakePartName(held.path + start, held.ends[level] - start, part);
}
}  // namespace

bool MakeLastPartName(const char* path, PartName* name) {
  const char* part = LastPathPart(path);
  return MakePartName(part, TextLength(part), name);
}

void ResetHeldPath(HeldPath& held) {
  if (held.root[0]) ReleaseBelow(held, 0);  // folders[0] is the run's
  held.depth = 0;
  held.root[0] = 0;
  held.path[0] = 0;
}

bool WalkToFolderOf(HeldPath& held, const char* root, const char* name, bool create, PartKind* met) {
  *met = PartKind::Other;
  held.made = 0;
  size_t folderLength = TextLength(name);
  while (folderLength && !IsPathSeparator(name[folderLength - 1])) --folderLength;
  if (folderLength) --folderLength;  // the folder part, without its final backslash
  if (folderLength >= kPathSize) return false;

  if (!held.root[0] || strcmp(held.root, root) != 0) {
    ResetHeldPath(held);
    PartKind found = PartKind::Missing;
    held.folders[0] = CopyText(held.root, sizeof held.root, root) ? HoldGameFolder(root, nullptr, &found) : nullptr;
    if (!held.folders[0]) {
      held.root[0] = 0;
      *met = found;
      return false;
    }
    held.depth = 0;
    held.ends[0] = 0;
  }
  // Keep the folders this name shares with the last one.
  int keep = 0;
  for (int level = 1; level <= held.depth; ++level) {
    const size_t end = held.ends[level];
    if (end > folderLength || (end < folderLength && !IsPathSeparator(name[end])) || memcmp(held.path, name, end) != 0)
      break;
    keep = level;
  }
  if (held.deleteLeft) DeleteEmptiedFolders(held, keep + 1);
  ReleaseBelow(held, keep);

  for (size_t start = keep ? held.ends[keep] + 1 : 0; start < folderLength;) {
    size_t end = start;
    while (end < folderLength && !IsPathSeparator(name[end])) ++end;
    PartName part;
    if (held.depth + 1 >= kMaxHeldDepth || !MakePartName(name + start, end - start, &part)) return false;
    FolderHandle next = HoldPart(held.folders[held.depth], part, create, met);
    if (!next) return false;
    ++held.depth;
    if (*met == PartKind::Missing && !held.made) held.made = held.depth;
    held.folders[held.depth] = next;
    held.ends[held.depth] = end;
    memcpy(held.path, name, end);
    held.path[end] = 0;
    start = end + 1;
  }
  return true;
}

void DeleteEmptiedFolders(HeldPath& held, int lowest) {
  // Each folder is deleted through its parent while it is still held, then let go, which completes the
  // deletion; the first that is not empty ends the climb (its parents are not empty either).
  while (held.depth > 0 && held.depth >= lowest) {
    PartName part;
    if (!PartOfLevel(held, held.depth, &part) || DeletePart(held.folders[held.depth - 1], part) != DeleteResult::Deleted)
      return;
    ReleaseBelow(held, held.depth - 1);
  }
}

PartKind KindOfAttributes(uint32_t attributes, uint32_t reparseTag) {
  constexpr uint32_t kDirectory = 0x10;        // FILE_ATTRIBUTE_DIRECTORY
  constexpr uint32_t kReparsePoint = 0x400;    // FILE_ATTRIBUTE_REPARSE_POINT
  constexpr uint32_t kNameSurrogate = 0x20000000;  // the tag's bit for "stands for another name"
  // A reparse point whose tag is not known counts as a link: nothing is entered that might be one.
  if ((attributes & kReparsePoint) && (reparseTag == 0 || (reparseTag & kNameSurrogate))) return PartKind::Link;
  return (attributes & kDirectory) ? PartKind::Folder : PartKind::File;
}

DeleteResult DeletePart(FolderHandle folder, const PartName& name, const ItemIdentity* expected) {
  DeleteResult result = DeletePartOnce(folder, name, expected);
  for (int tries = 1; result == DeleteResult::Busy && tries < kBusyTries; ++tries) {
    SystemSleep(kBusyWait);
    result = DeletePartOnce(folder, name, expected);
  }
  return result;
}

FolderHandle HoldGameFolder(const char* path, int* made, PartKind* found) {
  PartKind seen = PartKind::Missing;
  if (!found) found = &seen;
  *found = PartKind::Other;
  char key[kPathSize];
  if (!GameFolderKey(path, key)) return nullptr;
  if (GameFolder* held = FindGameFolder(key)) {
    // A folder the run has lost is not looked for again by its name.
    *found = !held->folder ? PartKind::Other : held->linked ? PartKind::Link : PartKind::Folder;
    return held->folder;
  }
  GameFolder* slot = nullptr;
  for (GameFolder& place : gGameFolders)
    if (!place.path[0] && !slot) slot = &place;
  if (!slot) return nullptr;
  char parent[kPathSize];
  PartName name;
  FolderHandle folder = nullptr;
  bool linked = false;
  if (!SplitPath(key, parent, &name)) {
    folder = HoldFolder(key);  // a drive's or share's root: nothing above it to hold it from
    *found = folder ? PartKind::Folder : PartKind::Missing;
  } else if (FolderHandle above = HoldOrMake(parent, made)) {
    folder = HoldPart(above, name, made != nullptr, found, true);
    ReleaseFolder(above);
    if (folder && *found == PartKind::Missing) ++*made;
    // A game folder that is itself a link is reached where it leads, as its record names it; it is never
    // removed (IsLinkedGameFolder).
    if (!folder && *found == PartKind::Link) {
      folder = HoldFolder(key);
      linked = folder != nullptr;
    }
  } else {
    *found = PartKind::Missing;
  }
  if (!folder) return nullptr;
  CopyText(slot->path, sizeof slot->path, key);
  slot->folder = folder;
  slot->linked = linked;
  if (!IdentityOf(folder, &slot->identity)) slot->identity = ItemIdentity{};
  return folder;
}

FolderHandle HeldGameFolder(const char* path) {
  char key[kPathSize];
  const GameFolder* held = GameFolderKey(path, key) ? FindGameFolder(key) : nullptr;
  return held ? held->folder : nullptr;
}

bool MakeFolderPath(const char* path, int* made) {
  int count = 0;
  FolderHandle folder = HoldOrMake(path, made ? made : &count);
  if (folder) ReleaseFolder(folder);
  return folder != nullptr;
}

bool IsLinkedGameFolder(const char* path) {
  char key[kPathSize];
  const GameFolder* held = GameFolderKey(path, key) ? FindGameFolder(key) : nullptr;
  return held && held->linked;
}

DeleteResult DeleteGameFolder(const char* path) {
  char key[kPathSize];
  GameFolder* held = GameFolderKey(path, key) ? FindGameFolder(key) : nullptr;
  if (!held || !held->folder) return DeleteResult::Missing;
  if (held->linked) return DeleteResult::Refused;
  char parent[kPathSize];
  PartName name;
  FolderHandle above = SplitPath(key, parent, &name) ? HoldFolder(parent) : nullptr;
  if (!above) return DeleteResult::Refused;  // a root, or its parent gone: nothing to delete it through
  // The hold shares no deletion, so it goes first; only when the name leads to the folder held still.
  DeleteResult result = DeleteResult::Swapped;
  if (LeadsTo(above, name, held->identity)) {
    ReleaseFolder(held->folder);
    held->folder = nullptr;
    result = DeletePart(above, name, &held->identity);
    if (result != DeleteResult::Deleted && result != DeleteResult::Missing) {
      PartKind found = PartKind::Other;
      FolderHandle again = HoldPart(above, name, false, &found, true);
      ItemIdentity identity;
      if (again && IdentityOf(again, &identity) && identity == held->identity) held->folder = again;
      else if (again) ReleaseFolder(again);
    }
  }
  ReleaseFolder(above);
  if (result == DeleteResult::Deleted || result == DeleteResult::Missing) {
    *held = GameFolder{};
  } else if (result == DeleteResult::Swapped && !held->swapped) {
    held->swapped = true;
    LogFormat("%s is no longer the folder this run held: it stays", key);
    ShowNamedMessage(kOpenFailedText, key);
  }
  return result;
}

void ReleaseGameFolders() {
  for (GameFolder& held : gGameFolders) {
    if (held.folder) ReleaseFolder(held.folder);
    held = GameFolder{};
  }
}

FileHandle CreateFileIn(FolderHandle folder, const PartName& name, const char* displayName, bool* replacedFile) {
  bool replaced = false;
  int pending = 0;  // tries while an earlier file of the name is still on its way out
  for (;;) {
    PartKind found = PartKind::Missing;
    uint32_t error = 0;
    if (FileHandle file = CreatePartFile(folder, name, &found, &error)) {
      if (replacedFile) *replacedFile = replaced;
      return file;
    }
    if (found == PartKind::File && !replaced) {
      // The file there goes first, through a handle of its own: if it is a hard link, the other names
      // keep their bytes, and the new file is the game's alone.
      replaced = true;
      const DeleteResult deleted = DeletePart(folder, name);
      if (deleted == DeleteResult::Deleted || deleted == DeleteResult::Missing) continue;
    } else if (found == PartKind::Missing && error == kErrorLockViolation) {
      SystemSleep(500);  // a locked file is waited for, as every open of the file layer waits
      continue;
    } else if (error == kErrorDeletePending && ++pending < kBusyTries) {
      // Deleted, but another program still holds the old file open, so its name stays until it lets go.
      SystemSleep(kBusyWait);
      continue;
    }
    if (displayName) ShowNamedMessage(kCreateFailedText, displayName);
    return nullptr;
  }
}

FileHandle OpenFileIn(FolderHandle folder, const PartName& name, const char* displayName) {
  for (;;) {
    PartKind found = PartKind::Missing;
    uint32_t error = 0;
    if (FileHandle file = OpenPartFile(folder, name, &found, &error)) return file;
    if (found != PartKind::Missing || error != kErrorLockViolation) break;
    SystemSleep(500);
  }
  ShowNamedMessage(kOpenFailedText, displayName);
  return nullptr;
}

void NoteLeftOver(RemovalReport* report, const char* name) {
  LogFormat("Not removed: %s", name);  // every one, where the report keeps the first few
  if (!report) return;
  if (report->left < kReportedNames) CopyText(report->names[report->left], kPathSize, name);
  ++report->left;
}

namespace {
struct TreeWalk {
  FolderHandle folder;
  RemovalReport* report;
  char* path;     // prefix and the relative name of folder, for the report
  size_t length;  // of path
  int depth;
  bool clean;
};

void RemovePart(const PartName& name, PartKind kind, void* context) {
  TreeWalk& walk = *static_cast<TreeWalk*>(context);
  // Folders whose names begin with a dot stay, with what they hold.
  if (kind == PartKind::Folder && name.units[0] == '.') return;
  char shown[kPathSize];
  PartNameText(name, shown, sizeof shown);
  walk.path[walk.length] = 0;
  if (walk.length) AppendText(walk.path, kPathSize, "\\");
  AppendText(walk.path, kPathSize, shown);
  bool entered = false;
  if (kind == PartKind::Folder && walk.depth < kMaxTreeDepth) {
    // A folder is entered only as itself: one that became a link since the listing is not held.
    PartKind found = PartKind::Other;
    if (FolderHandle below = HoldPart(walk.folder, name, false, &found)) {
      TreeWalk inner = {below, walk.report, walk.path, TextLength(walk.path), walk.depth + 1, true};
      ListFolder(below, RemovePart, &inner);
      ReleaseFolder(below);
      walk.clean = walk.clean && inner.clean;
      entered = true;
    }
  }
  const DeleteResult deleted = DeletePart(walk.folder, name);
  // What stays is reported, but for a folder entered that keeps only what was reported inside it or
  // the dot folders that stay on purpose.
  if (deleted != DeleteResult::Deleted && deleted != DeleteResult::Missing &&
      !(entered && deleted == DeleteResult::NotEmpty)) {
    NoteLeftOver(walk.report, walk.path);
    walk.clean = false;
  }
  walk.path[walk.length] = 0;
}
}  // namespace

bool RemoveBelow(FolderHandle folder, RemovalReport* report, const char* prefix) {
  char path[kPathSize];
  CopyText(path, sizeof path, prefix);
  TreeWalk walk = {folder, report, path, TextLength(path), 0, true};
  if (!ListFolder(folder, RemovePart, &walk)) return false;
  return walk.clean;
}

namespace {
// A folder not there yet: asked of the deepest folder above it that is there, with the parts below that
// folder that would be made. A folder above that is there but does not open is passed over: nothing can
// be made in it either.
bool WouldBeReserved(const char* path) {
  char above[kPathSize];
  if (!CopyText(above, sizeof above, path)) return true;
  size_t length = TextLength(above);
  for (;;) {
    while (length && IsPathSeparator(above[length - 1])) above[--length] = 0;
    const char* last = LastPathPart(above);
    if (last == above) return false;
    length = size_t(last - above);  // the folder above, with its separator ("C:\Games\", "C:\")
    above[length] = 0;
    if (FolderHandle folder = HoldFolder(above)) {
      const bool reserved = IsReservedBelow(folder, path + length);
      ReleaseFolder(folder);
      return reserved;
    }
  }
}
}  // namespace

bool IsReservedFolderPath(const char* path) {
  PartKind found = PartKind::Missing;
  FolderHandle folder = HoldGameFolder(path, nullptr, &found);
  // A folder that is there but does not open (another user's profile, to a standard user) cannot be
  // shown to be an ordinary one.
  if (!folder) return found == PartKind::Missing ? WouldBeReserved(path) : FolderExists(path);
  if (!IsReservedFolder(folder)) return false;
  // A folder of the system's or a user's is not the run's to hold.
  char key[kPathSize];
  if (GameFolder* held = GameFolderKey(path, key) ? FindGameFolder(key) : nullptr) {
    ReleaseFolder(held->folder);
    *held = GameFolder{};
  }
  return true;
}
