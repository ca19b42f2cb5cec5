// Writes one entry of the open package to disk below a destination folder, block by block, and the
// folder-creation helper that the location page and the shortcuts use as well.
#pragma once

// Extracts the named entry, or the reader's current record when name is null. destination is an
// absolute folder that ends with a backslash. Existing files whose path contains one of the skip
// fragments (case-insensitive) are left alone and count as extracted. True when the entry is on disk.
bool ExtractEntry(const char* name, const char* destination, const char* const* skipList, int skipCount);

enum class FolderMode { File, Folder };
// File mode: creates the folders above the named file. Folder mode: creates the folder itself and the
// folders above it. True when the last folder it had to create was created, or nothing was needed.
bool CreateFolderPath(const char* path, FolderMode mode);
