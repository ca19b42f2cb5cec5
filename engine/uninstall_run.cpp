// The portable parts of the uninstall run: the install manifest walk and the folder chain.
#include "engine/uninstall_run.h"

#include "archive/entry_name.h"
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

namespace {
// A drive ("D:") or the root of the current drive ("\") is never a folder of the chain.
bool IsDriveOrEmpty(const char* path) {
  if (!path[0]) return true;
  if (path[0] == '\\' && !path[1]) return true;
  return path[1] == ':' && !path[2];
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
