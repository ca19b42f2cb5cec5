#include "engine/addon_manifest.h"

#include "archive/entry_name.h"
#include "archive/package_reader.h"
#include "platform/file_access.h"
#include "platform/held_folder.h"
#include "platform/memory_blocks.h"
#include "platform/run_log.h"
#include "platform/text.h"

namespace {
// Appends name and a line end to text (size bytes so far, capacity in all); false when it does not fit.
bool AppendLine(char* text, uint32_t* size, uint32_t capacity, const char* name) {
  const uint32_t length = uint32_t(TextLength(name));
  if (capacity - *size < length + 2) return false;
  for (uint32_t i = 0; i < length; ++i) text[(*size)++] = name[i];
  text[(*size)++] = '\r';
  text[(*size)++] = '\n';
  return true;
}
}  // namespace

bool WriteAddOnManifest(const char* installFolder) {
  const uint32_t entries = gPackage.header.entryCount;
  // Every name fits an entry's name field, and a line end follows it.
  const uint32_t capacity = (entries + 1) * (kEntryNameSize + 2);
  char* text = static_cast<char*>(AllocateBlock(int32_t(capacity), false));
  if (!text) return false;
  uint32_t size = 0;
  bool listed = RewindDirectory();
  for (uint32_t i = 0; listed && i < entries; ++i) {
    listed = NextRecord();
    // A name the entry rules refuse was never installed, and the uninstaller would skip it anyway.
    if (listed && !IsUnsafeEntryName(gPackage.current.name))
      listed = AppendLine(text, &size, capacity, gPackage.current.name);
  }
  listed = listed && AppendLine(text, &size, capacity, kAddOnManifestName);
  char shown[kPathSize];  // the name the messages give
  CopyText(shown, sizeof shown, installFolder);
  AppendText(shown, sizeof shown, kAddOnManifestName);
  bool written = false;
  HeldPath held = {};
  PartKind met = PartKind::Other;
  PartName leaf;
  if (listed && WalkToFolderOf(held, installFolder, kAddOnManifestName, true, &met) && MakeLastPartName(kAddOnManifestName, &leaf)) {
    if (FileHandle file = CreateFileIn(HeldFolderOf(held), leaf, shown)) {
      written = WriteToFile(file, text, size);
      CloseFile(file);
      if (!written) DeletePart(HeldFolderOf(held), leaf);
    }
  } else if (listed) {
    ShowNamedMessage(kCreateFailedText, shown);
  }
  ResetHeldPath(held);
  FreeBlock(text);
  if (written) LogFormat("Recorded the add-on's %u files in %s", entries, shown);
  return written;
}
