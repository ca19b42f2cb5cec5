// The uninstall run: removes every file of the install manifest, the folders they leave empty, what
// the user added (on request) and the game's application-data folder.
#pragma once
#include <cstdint>

// The orphaned-files offer comes from the wizard: it runs when the manifest was processed and the
// installation folder is still there (null offers nothing).
using OrphanedFilesOffer = void (*)();
bool RunUninstall(OrphanedFilesOffer offerOrphanedFiles = nullptr);
// The install manifest below the installation folder (whose backslash this doubles, as the file system
// allows); letter case does not matter on the file system.
constexpr char kManifestName[] = "\\uninstall\\manifest.txt";
// Deletes a folder with all its files and subfolders; folders whose names begin with a dot stay.
void RemoveFolderTree(const char* path);

// The manifest walk, portable: calls onName for every name that a line end follows, with names that
// the entry-name rules refuse (archive/entry_name.h) or that do not fit a path already skipped. The
// data is modified in place (line ends become NULs).
using ManifestNameHandler = void (*)(const char* name, void* context);
void WalkManifest(char* data, uint32_t size, ManifestNameHandler onName, void* context);

// The folder chain, portable: names base + sub (without a final backslash), then each folder above it,
// deepest first; never an empty path or a drive (such as "D:" or "\"). False, with nothing named, when
// base is empty or the path does not fit a path buffer. RemoveFolderChain removes what this names.
using FolderHandler = void (*)(const char* folder, void* context);
bool WalkFolderChain(const char* base, const char* sub, FolderHandler onFolder, void* context);
