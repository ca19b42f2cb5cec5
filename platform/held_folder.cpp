// Walking below held folders, portable: a relative path one part at a time from the game folder, a file
// created new, and a tree removed depth first, all through the back end's single-part operations.
#include "platform/held_folder.h"

#include <cstring>

#include "platform/file_system.h"
#include "platform/run_log.h"

namespace {
// Deeper than this a removal does not descend: what lies there stays, and is reported.
constexpr int kMaxTreeDepth = 64;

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
  if (held.root[0]) {
    ReleaseBelow(held, 0);
    ReleaseFolder(held.folders[0]);
  }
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
    held.folders[0] = CopyText(held.root, sizeof held.root, root) ? HoldFolder(root) : nullptr;
    if (!held.folders[0]) {
      held.root[0] = 0;
      *met = PartKind::Missing;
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

FileHandle CreateFileIn(FolderHandle folder, const PartName& name, const char* displayName, bool* replacedFile) {
  bool replaced = false;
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

bool IsReservedFolderPath(const char* path) {
  FolderHandle folder = HoldFolder(path);
  // A folder that is there but does not open (another user's profile, to a standard user) cannot be
  // shown to be an ordinary one.
  if (!folder) return FolderExists(path);
  const bool reserved = IsReservedFolder(folder);
  ReleaseFolder(folder);
  return reserved;
}
