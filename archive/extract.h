// Writes one entry of the open package to disk below a destination folder, block by block, and the
// folder-creation helper that the location page and the shortcuts use as well.
#pragma once

#include <cstdint>

// What extracting one entry made, so that a first installation whose copy fails can take exactly that
// away again: the first level of the entry's folders that it made below the destination (0: none; every
// level below that one was made too), whether the file was made new (nothing of its name was there), and
// how many folders it made for the destination itself when that was missing.
struct EntryMade {
  uint8_t firstFolder;
  bool file;
  uint8_t destinationFolders;
};

// Extracts the named entry, or the reader's current record when name is null. destination is an
// absolute folder that ends with a backslash. Existing files whose path contains one of the skip
// fragments (case-insensitive) are left alone and count as extracted. True when the entry is on disk.
// *made (when given) tells what the extraction made, also when it failed.
bool ExtractEntry(const char* name, const char* destination, const char* const* skipList, int skipCount,
                  EntryMade* made = nullptr);

enum class FolderMode { File, Folder };
// File mode: creates the folders above the named file. Folder mode: creates the folder itself and the
// folders above it. Each folder is made as itself through the handle of the one above it (the folders
// that are there are reached by name). True when the folder is there afterwards; *made (when given) is
// the number of folders it created.
bool CreateFolderPath(const char* path, FolderMode mode, int* made = nullptr);
