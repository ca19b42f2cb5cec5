#include "engine/install_undo.h"

#include "archive/entry_name.h"
#include "archive/package_reader.h"
#include "engine/install_state.h"
#include "engine/uninstall_run.h"
#include "platform/held_folder.h"
#include "platform/memory_blocks.h"
#include "platform/run_log.h"
#include "platform/text.h"

namespace {
struct Mark {
  uint8_t firstFolder;  // the first level of the entry's folders that was made; 0: none
  uint8_t file;         // 1: the file was made new
};

Mark* gMarks;
uint32_t gMarkCount;
}  // namespace

bool KeepMadeMarks(uint32_t entryCount) {
  if (gMarks && gMarkCount == entryCount) return true;
  ForgetMadeMarks();
  if (entryCount > 0x7FFFFFFFu / sizeof(Mark)) return false;
  gMarks = static_cast<Mark*>(AllocateBlock(int32_t(entryCount * sizeof(Mark)), false));
  gMarkCount = gMarks ? entryCount : 0;
  return gMarks != nullptr;
}

void NoteMade(uint32_t index, const EntryMade& made) {
  gInstallFolderMade += made.destinationFolders;
  if (index >= gMarkCount) return;
  Mark& mark = gMarks[index];
  // Over several copies of one run: the shallowest level made, and the file if any copy made it.
  if (made.firstFolder && (!mark.firstFolder || made.firstFolder < mark.firstFolder)) mark.firstFolder = made.firstFolder;
  if (made.file) mark.file = 1;
}

void RemoveMadeEntries() {
  // The extraction lets go of the folders it held first: a folder still open elsewhere is only marked for
  // deletion and stays until that handle closes, so the folder above it would not be empty yet.
  ResetHeldPath(gPackage.held);
  uint32_t files = 0, folders = 0;
  HeldPath held = {};
  for (uint32_t index = gMarkCount; index-- > 0;) {
    const Mark mark = gMarks[index];
    if (!mark.firstFolder && !mark.file) continue;
    if (!ReadRecord(index) || IsUnsafeEntryName(gPackage.current.name)) continue;
    const char* name = gPackage.current.name;
    PartKind met = PartKind::Other;
    // A folder on the way that is gone, or has become a link, ends the way there: nothing below it is
    // the run's to remove.
    const bool walked = WalkToFolderOf(held, gInstallFolder, name, false, &met);
    PartName leaf;
    if (walked && mark.file && MakeLastPartName(name, &leaf) &&
        DeletePart(HeldFolderOf(held), leaf) == DeleteResult::Deleted)
      ++files;
    if (mark.firstFolder) {
      const int depth = held.depth;
      DeleteEmptiedFolders(held, mark.firstFolder);
      folders += uint32_t(depth - held.depth);
    }
  }
  ResetHeldPath(held);
  LogFormat("Removed what this installation made below %s: %u files and %u folders", gInstallFolder, files, folders);
}

void RemoveMadeInstallFolder() {
  if (gInstallFolderMade <= 0) return;
  const int removed = RemoveFolderLevels(gInstallFolder, gInstallFolderMade);
  LogFormat("Removed %d of the %d folders made for %s", removed, gInstallFolderMade, gInstallFolder);
}

void ForgetMadeMarks() {
  gMarks = static_cast<Mark*>(FreeBlock(gMarks));
  gMarkCount = 0;
}
