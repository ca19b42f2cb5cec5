// Held folders: a game folder (the installation folder, the application-data folder, a Start-menu group)
// is opened once as a handle, and every create, open, write, time stamp, listing and delete below it goes
// one part at a time, relative to a held handle of its parent folder, never through a link. No name below
// a held folder is resolved from a path again, so nothing can be swapped between a check and a use, and
// no part is ever reached through a link (on Windows a reparse point of any kind; on POSIX a symbolic
// link). The manner of Go's os.Root and of Rust's recursive removal.
//
// The back ends (held_folder_win32.cpp: NtCreateFile relative to the parent's handle, opening every part
// as itself; held_folder_posix.cpp: openat, O_NOFOLLOW, unlinkat) provide the single-part operations;
// held_folder.cpp walks paths and trees with them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/file_access.h"
#include "platform/text.h"

using FolderHandle = void*;  // an open folder; null means none

// One part of a name as the system spells it: UTF-16 units on Windows, one unit per byte on POSIX.
constexpr size_t kPartUnits = 256;
struct PartName {
  uint16_t units[kPartUnits];
  uint32_t length;
};

// What a part is, seen as itself. Link: a link (a reparse point that stands for another name: a symbolic
// link, a junction, a mount point), and on a system that would follow a link even when asked for the link
// itself (Wine), whatever the system reaches somewhere else than its name says. A reparse point of any
// other kind (a compressed or deduplicated file, a cloud placeholder) is the file or folder itself.
// Other: there, but not to be opened (no access, a device, a dangling link).
enum class PartKind : uint8_t { Missing, File, Folder, Link, Other };

// What a part is by its attributes and, for a reparse point, its tag (Windows' values; portable, so that
// the rule is tested on every build).
PartKind KindOfAttributes(uint32_t attributes, uint32_t reparseTag);

// What a delete met. Busy: in use for now (shared without deletion, or its deletion pending while another
// program still holds it); the delete is tried again a few times before it counts as left. Swapped: the
// name leads to another item than the one the run held.
enum class DeleteResult : uint8_t { Deleted, Missing, NotEmpty, Busy, Refused, Swapped, Failed };

// What identifies a folder or file on its volume, whatever it is called now: the volume's serial number
// and the file's number on it.
struct ItemIdentity {
  uint64_t volume;
  uint64_t file;
};
inline bool operator==(const ItemIdentity& a, const ItemIdentity& b) { return a.volume == b.volume && a.file == b.file; }

// ---- the back ends

// The folder at path, an absolute path in the program's code page. Links on the way to it are followed:
// the path is the one the record or the system names. Null when it is not a folder that opens.
FolderHandle HoldFolder(const char* path);
// The identity of an open folder or file; false when the system cannot tell it.
bool IdentityOf(void* item, ItemIdentity* identity);
// The current user's application-data folder, as the shell names it; null when it cannot be named.
FolderHandle HoldApplicationDataFolder();
void ReleaseFolder(FolderHandle folder);
// The part name of folder, held as a folder of its own. With create, a missing part is made first. Null
// when it is not a folder reached as itself; *found then tells what is there. Held, *found tells what was
// there before: Folder, or Missing when this call made it. A game folder's hold (forRun) shares no
// deletion with others where the system allows, so that the folder cannot be renamed away while the run
// holds it.
FolderHandle HoldPart(FolderHandle folder, const PartName& name, bool create, PartKind* found, bool forRun = false);
// A new file called name in folder, opened for reading and writing without sharing. Null when anything
// of that name is there already (*found then tells what), or when it cannot be made (*found is Missing
// and *error the system's error code, as the file access layer's opens give it).
FileHandle CreatePartFile(FolderHandle folder, const PartName& name, PartKind* found, uint32_t* error);
// The file called name in folder, opened as itself for reading (shared for reading). Null when it is not
// a file reached as itself (*found then tells what is there; Missing with *error for a failed open).
FileHandle OpenPartFile(FolderHandle folder, const PartName& name, PartKind* found, uint32_t* error);
PartKind ProbePart(FolderHandle folder, const PartName& name);
// Deletes the part called name in folder once: a file, an empty folder, or a link as the link itself
// where the system deletes links as themselves (Windows, POSIX). A link that the system would follow to
// what it points at (Wine) is Refused and stays. The name leaves at once where the system can do that
// (POSIX semantics); otherwise when the last handle to the item closes. With expected, only the item of
// that identity goes (Swapped: the name leads to another).
DeleteResult DeletePartOnce(FolderHandle folder, const PartName& name, const ItemIdentity* expected = nullptr);
// Calls onPart for every part of folder but "." and "..", with its kind as the listing shows it.
using PartHandler = void (*)(const PartName& name, PartKind kind, void* context);
bool ListFolder(FolderHandle folder, PartHandler onPart, void* context);
// The part name for text in the program's code page (length bytes); false when it cannot be one.
bool MakePartName(const char* text, size_t length, PartName* name);
// The part name of path's last part (see LastPathPart); false when it cannot be one.
bool MakeLastPartName(const char* path, PartName* name);
// The part name in the program's code page, for messages ('?' for what the code page cannot spell).
void PartNameText(const PartName& name, char* text, size_t capacity);
// True for a folder that never holds a game and is never removed: a drive or share root; the Windows
// folder and ProgramData\Microsoft, each with every folder below it; every known folder the system lists
// (Program Files, ProgramData, the public folders, the user's own, each also in every other profile);
// a profile; and any folder that holds one of these.
bool IsReservedFolder(FolderHandle folder);
// The same question for folders not there yet, which cannot be opened to be named: true when a folder
// made at below (a relative path, backslashes between its parts) in folder, or one made on the way to
// it, would be reserved. Asked by folder's own final name with the parts appended: a folder in the
// profiles folder would be a profile, one below the Windows folder is the system's.
bool IsReservedBelow(FolderHandle folder, const char* below);

// ---- walking (held_folder.cpp)

// DeletePartOnce, tried again a bounded number of times while the part is Busy (another program holds
// it without sharing its deletion, or its deletion is pending): what stays after that stays.
DeleteResult DeletePart(FolderHandle folder, const PartName& name, const ItemIdentity* expected = nullptr);

// ---- the run's game folders (held_folder.cpp)
//
// A game folder (the installation folder, a Start-menu programs folder, ...) is held once, the first time
// the run needs it, and kept until the run ends: pages wait for the user, and a name resolved again later
// may lead elsewhere. The folders above it are reached by name (links followed, as an administrator
// chose the place); the game folder itself is opened as itself from its parent, and held so that (where
// the system enforces it) it cannot be renamed away meanwhile. Every later phase works through the hold.
// Its identity is kept for the one step that must name it again: its own deletion, which the hold's
// sharing forbids while it is held.

// The run's hold of the folder at path (an absolute path; a final backslash does not matter), held now
// if the run does not hold it yet; null when it is not there or not a folder that opens (*found, when
// given, tells what is there: Missing, Other, or a File). With made, missing folders are made first, one
// at a time from the deepest folder that is there, each as itself through its parent's handle; *made is
// increased by how many were made. The hold belongs to the run: callers never release it.
FolderHandle HoldGameFolder(const char* path, int* made = nullptr, PartKind* found = nullptr);
// The run's hold of the game folder at path, when the run holds one; null otherwise (nothing is held).
FolderHandle HeldGameFolder(const char* path);
// Makes the folder at path and the missing folders above it, each as itself through the handle of the
// folder above it (the folders that are there are reached by name); *made (when given) is increased by
// how many were made. True when the folder is there afterwards.
bool MakeFolderPath(const char* path, int* made);
// True when the run holds a game folder at path that is itself a link (held where the link leads: the
// game's names are reached through it, but the folder is never removed).
bool IsLinkedGameFolder(const char* path);
// Deletes the run's game folder at path when it is empty (never a link): through its parent by name,
// only when the name there still leads to the folder held (identity compared before and at the delete);
// the run then no longer holds it. A folder that stays is held again, the same one or none. Missing when
// the run holds none there, or it is gone already. A folder that is no longer the one
// held (Swapped) stays, and the file layer's message names it.
DeleteResult DeleteGameFolder(const char* path);
// Lets go of every game folder the run holds (the end of a run; a test's case is a run of its own).
void ReleaseGameFolders();

// The folders held on the way from a game folder to the folder of the last name walked: folders[0] is
// the run's hold of the game folder, folders[i] the part of the path that ends at ends[i]. Walking to the
// next name keeps the parts the two share, so entries that come folder by folder open each folder once.
// Nothing is held while root is empty (a zero-filled HeldPath holds nothing). made is the first level
// that the last walk made (0: it made none); a folder made is empty, so every level below it was made by
// that walk too.
constexpr int kMaxHeldDepth = 130;  // a 260-character path has at most this many parts
struct HeldPath {
  char root[kPathSize];  // the game folder as it was named
  char path[kPathSize];  // the relative folder path of folders[depth] (backslashes, no final one)
  FolderHandle folders[kMaxHeldDepth];
  size_t ends[kMaxHeldDepth];
  int depth;
  // A removal's walk: each folder the walk leaves for another is deleted when it is empty, through its
  // parent while still held, deepest first (its parents are not empty when it stays).
  bool deleteLeft;
  int made;
};
void ResetHeldPath(HeldPath& held);  // releases everything held
// Takes the run's hold of root (HoldGameFolder; never made here) and holds each folder of the relative
// name's folder part (name up to its last separator), making missing folders with create. True when
// folders[depth] is that folder; otherwise *met is what the walk met where it stopped (a link, a file, a
// missing folder, Other for one that does not open) and nothing is held below it.
bool WalkToFolderOf(HeldPath& held, const char* root, const char* name, bool create, PartKind* met);
// Deletes the held folders from the deepest up to level lowest (1: the one below the game folder) while
// each is empty, never the game folder itself; each goes through its parent while still held, and the
// first that stays ends it (its parents are not empty).
void DeleteEmptiedFolders(HeldPath& held, int lowest = 1);
// The held folder that walking a name ended in.
inline FolderHandle HeldFolderOf(const HeldPath& held) { return held.root[0] ? held.folders[held.depth] : nullptr; }

// Creates the file name in folder new for writing. A file already there is deleted first, through a
// handle of its own, so a hard link is broken and never written into; a link, a folder, or a file that
// cannot be deleted (in use, read-only) fails. Failures show kCreateFailedText naming displayName (none
// when it is null). *replaced (when given) tells whether a file of that name was there before.
FileHandle CreateFileIn(FolderHandle folder, const PartName& name, const char* displayName, bool* replaced = nullptr);

// Opens the file name in folder for reading, as itself. Failures show kOpenFailedText naming displayName.
FileHandle OpenFileIn(FolderHandle folder, const PartName& name, const char* displayName);

// What a removal could not remove: how many parts, and the first few by name (relative to the folder
// the removal started from).
constexpr int kReportedNames = 3;
struct RemovalReport {
  uint32_t left;
  char names[kReportedNames][kPathSize];
};
void NoteLeftOver(RemovalReport* report, const char* name);
// Removes everything below folder (not folder itself): files, links (as links, or left where the system
// would follow them) and folders, depth first. Folders whose names begin with a dot stay on purpose, with
// what they hold; so does a folder nested more than 64 levels deep, which is reported. Whatever else
// stays is noted in report (which may be null) under prefix and its relative name. True when nothing
// but the dot folders stays.
bool RemoveBelow(FolderHandle folder, RemovalReport* report, const char* prefix);
// True when the game folder at path, held for the run (HoldGameFolder), is a reserved folder (see
// IsReservedFolder; the run then lets go of it again), or is there but cannot be opened to tell. When
// nothing is there yet: whether it, or a folder made on the way to it, would be reserved, asked of the
// deepest folder above it that is there (IsReservedBelow; reached by name, links followed, as the
// folders above a game folder are); nothing is made. False when no folder above it is there to ask
// (a drive that does not exist): nothing can be made there either.
bool IsReservedFolderPath(const char* path);
