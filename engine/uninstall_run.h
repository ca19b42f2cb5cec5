// The uninstall run: removes every file of the install manifest, the folders they leave empty, what
// the user added (on request) and the game's application-data folder. Every removal goes through held
// folders (platform/held_folder.h): nothing is deleted through a link, and nothing outside the game's
// folders is touched.
#pragma once
#include <cstdint>

// The orphaned-files question comes from the wizard: it is asked when the manifest was processed and the
// installation folder is still there, and answers true when the user chose to remove what is left.
using OrphanedFilesOffer = bool (*)();
// True when the manifest was read and every file it names, and everything the user chose to remove, is
// gone. False when the manifest could not be read, or files stayed (a message names the first few): the
// caller then keeps the records and shortcuts, so that the uninstaller can be run again. With
// uninstallerRuns, the installed uninstaller is still running (it waits for this copy of it) and cannot
// go yet: the walk leaves it, and RemoveInstalledUninstaller removes it once it has ended.
bool RunUninstall(OrphanedFilesOffer offerOrphanedFiles = nullptr, bool uninstallerRuns = false);
// Called between reading the manifest and acting on it (tests change the folders there, as someone could
// while a page waits); null in the programs.
extern void (*gAfterManifestRead)();
// The installed uninstaller's program, as the package names it.
constexpr char kInstalledUninstaller[] = "UnInstall\\Uninstall.exe";
// Removes the installed uninstaller and the folders it leaves empty, up the chain as the run does; true
// when it is gone.
bool RemoveInstalledUninstaller();
// The install manifest below the installation folder (whose backslash this doubles, as the file system
// allows); letter case does not matter on the file system.
constexpr char kManifestName[] = "\\uninstall\\manifest.txt";

struct RemovalReport;
// Deletes a game folder with all its files and subfolders, through the run's hold of it; folders whose
// names begin with a dot stay. Never a link, a drive, or a reserved folder (platform/held_folder.h). What
// stays is noted in report.
void RemoveFolderTree(const char* path, RemovalReport* report = nullptr);
// With a sub, removes base\sub and then each parent it leaves empty, never base itself or anything above
// it. With an empty sub, removes base and then each parent it leaves empty, up to (not including) the
// drive's or share's root. Either way the chain stops at the first folder that is not empty, is a link,
// or is reserved, so a folder that other programs reach through a link is never removed.
void RemoveFolderChain(const char* base, const char* sub);
// Removes folder and then each folder above it, levels folders in all, while each is empty: the folders a
// run made for an installation folder. The same climb as RemoveFolderChain's with an empty sub, cut short
// after levels folders. Returns how many were removed.
int RemoveFolderLevels(const char* folder, int levels);

// The manifest walk, portable: calls onName for every name that a line end follows, with names that
// the entry-name rules refuse (archive/entry_name.h) or that do not fit a path already skipped. The
// data is modified in place (line ends become NULs).
using ManifestNameHandler = void (*)(const char* name, void* context);
void WalkManifest(char* data, uint32_t size, ManifestNameHandler onName, void* context);

// The folder chain's names: base + sub (without a final backslash), then each folder above it, deepest
// first; never an empty path or a drive (such as "D:" or "\"). False, with nothing named, when base is
// empty or the path does not fit a path buffer.
using FolderHandler = void (*)(const char* folder, void* context);
bool WalkFolderChain(const char* base, const char* sub, FolderHandler onFolder, void* context);
