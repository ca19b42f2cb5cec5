// The folder the uninstaller copies itself into before it relaunches, and the copy in it.
//
// The programs run elevated, or as SYSTEM (as deployment tools run them), beside users who may write in
// the temporary folder: C:\Windows\Temp, where every user may create files, or the user's own, where the
// same user's unelevated programs may. So nothing there is made or reached by name. The temporary folder
// is held (it cannot be renamed or deleted while held); the folder is made new relative to that handle,
// as itself (a folder, file or link already at its name is never followed, reused or changed), with its
// descriptor given at creation; the copy is created new through the folder's handle and held while it
// starts (it cannot be changed, renamed or deleted then); and the folder's path is used for the launch
// only once the system's name of the held folder is the temporary folder's followed by the name asked for.
#pragma once
#include <windows.h>

#include "platform/owned.h"
#include "platform/wide_path.h"

// Who runs the program, as far as the folder's descriptor depends on it.
struct FolderStanding {
  bool elevated;           // the Administrators group is enabled in the token: an elevated administrator, SYSTEM
  bool administratorsOwn;  // the token may make the Administrators group the owner of what it creates
  bool highLabel;          // the token's integrity level is High or above (Windows Vista and later)
};
// Reads the standing from the process token; false when the token cannot be read.
bool ReadFolderStanding(FolderStanding* standing);

// The folder's security descriptor, protected (none of the parent's entries reach it), every entry
// inherited by what is made inside. Elevated: full control for SYSTEM and the Administrators group only
// (not the token's user, whose unelevated programs must not change the copy before it runs elevated),
// owned by the Administrators where the token may say so, and a High mandatory label that no lower
// integrity level may write through (no write up). Not elevated (a run that was not given administrator
// rights, a system without elevation): full control for the token's user as well, and no label (such a
// process cannot give one above its own level): the copy then runs with no more rights than the user's
// other programs. False when the token or the conversion fails.
bool BuildPrivateFolderDescriptor(const FolderStanding& standing, OwnedLocal<PSECURITY_DESCRIPTOR>& descriptor);

// The temporary folder of the relaunch, with its final backslash, in a buffer of kWidePathSize:
// GetTempPath2W where the system offers it (SYSTEM then gets the system's own, C:\Windows\SystemTemp,
// which only SYSTEM and the Administrators may use), else GetTempPathW. False when none can be had.
bool GetRelaunchTemporaryFolder(wchar_t* path);

// Holds the folder at path (links on the way followed: the temporary folder is where the system or the
// user put it), shared for reading and writing but never for deletion, so that it cannot be renamed or
// deleted while held. Null when it is not a folder that opens.
HANDLE HoldTemporaryFolder(const wchar_t* path);
// Makes a new folder called name in parent, as itself, with the descriptor; its handle (shared for
// reading and writing, not for deletion), or null with *error: ERROR_ALREADY_EXISTS when anything of that
// name is there (a folder, a file, a link, also one that leads nowhere).
HANDLE CreatePrivateFolderIn(HANDLE parent, const wchar_t* name, PSECURITY_DESCRIPTOR descriptor, DWORD* error);
// Creates the file name in folder new (never over anything of that name, never through a link) and
// copies source's bytes into it; false with *error (ERROR_ALREADY_EXISTS when anything of that name is
// there). A copy cut short (a full drive) is deleted again.
bool CopyFileInto(HANDLE folder, const wchar_t* name, HANDLE source, DWORD* error);
// The plain file name in folder, opened as itself for reading and shared for reading only: while it is
// held, nobody can write, rename or delete it. Null when it is not a plain file reached as itself.
HANDLE HoldFileIn(HANDLE folder, const wchar_t* name);
// True when the system's name of item is the system's name of parent, a backslash and name: item is
// that part of parent, reached as itself (Wine, which follows a link even when asked for the link itself,
// names what it reached).
bool IsNamedIn(HANDLE item, HANDLE parent, const wchar_t* name);
// True when the folder holds one plain file, called name, and nothing else.
bool FolderHoldsOnly(HANDLE folder, const wchar_t* name);
// Deletes the part name of folder as itself (a file, an empty folder; a link as the link where the
// system opens it as itself); a part that the system reached somewhere else stays. True when deleted.
bool DeletePartOf(HANDLE folder, const wchar_t* name);

// The relaunch's folder and copy, held from their making until the copy has started (or has been waited
// for): while held, neither can be renamed, replaced or changed.
struct RelaunchCopy {
  OwnedHandle temporary;               // the temporary folder
  OwnedHandle folder;                  // the new folder, Temp\ZarloUninstall<n>
  OwnedHandle copy;                    // the copy, open for reading only
  wchar_t folderName[32];              // ZarloUninstall<n>
  wchar_t folderPath[kWidePathSize];   // the temporary folder's path and folderName
  wchar_t copyPath[kWidePathSize];     // folderPath, a backslash and the program's file name
};
// Copies program into a new folder ZarloUninstall<n> of temporary (a path with its final backslash),
// n counted up from first past every name that is taken, and checks the folder and the copy as the
// system names them. True with copy filled and held; false with failed naming what could not be made or
// checked (the temporary folder, the new folder or the copy), and nothing of the relaunch's left.
bool PrepareRelaunchCopy(const wchar_t* program, const wchar_t* temporary, DWORD first, RelaunchCopy* copy,
                         wchar_t* failed);
// Takes the copy and its folder away again, through the held handles (a relaunch that cannot go on).
void AbandonRelaunchCopy(RelaunchCopy* copy);

// Removes the folders of earlier copies that are no longer in use, from the relaunch's temporary folder:
// nothing is scheduled for the next start of Windows (that would leave the machine waiting for a restart
// that deployment tools check for), so each start of a setup program tidies up after the copies before
// it. Only folders the relaunch itself made go (ZarloUninstall<n>, as themselves, letting nobody in but
// SYSTEM, the Administrators and this run's own user, holding the copy and nothing else, or nothing), and
// never the folder of program, the running program. Returns how many went.
int RemoveEarlierCopies(const wchar_t* program);
