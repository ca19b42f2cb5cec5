// The link guard: every removal below a game folder, and every write the extraction makes into one,
// asks here first, so that nothing passes through a directory link, junction or file symlink into a
// place that is not the game's. An item counts as reached directly when the system's own name for it
// (its final path) is the trusted folder's own final path followed by the rest of the name as written.
// Wide-character paths, so that names outside the ANSI code page can be reached and removed.
#pragma once
#include <windows.h>

constexpr size_t kWidePathSize = MAX_PATH;

// True when the deepest existing part of path is reached directly from its first `trusted` characters
// (a folder, with or without its final backslash). A path whose parts do not exist yet counts from its
// deepest existing folder, so a folder or file about to be created can be checked.
bool IsReachedDirectly(const wchar_t* path, size_t trusted);
// Deletes the file or empty folder at path when it is reached directly. A link is deleted as a link
// where the system opens links as themselves (Windows); where it would reach the link's target (Wine),
// the link is left in place. False when nothing was deleted.
bool DeleteReachedItem(const wchar_t* path, size_t trusted);
// The ANSI path as a wide path; false when it does not fit.
bool WidenPath(const char* path, wchar_t* wide);
// How many wide characters the first count bytes of an ANSI path become.
size_t WideLength(const char* path, size_t count);
