// The install run: the package resource is checked against its digest, opened from memory and every
// entry extracted into the installation folder in directory order while the progress display advances.
#include <windows.h>

#include "archive/block_pipeline.h"
#include "archive/extract.h"
#include "archive/md5.h"
#include "archive/package_reader.h"
#include "archive/package_shape.h"
#include "base/setup_kind.h"
#include "base/ui_text.h"
#include "engine/addon_manifest.h"
#include "engine/install_run.h"
#include "engine/install_state.h"
#include "engine/install_undo.h"
#include "engine/progress.h"
#include "engine/uninstall_run.h"
#include "platform/background_window.h"
#include "platform/copy_account.h"
#include "platform/file_access.h"
#include "platform/message_box.h"
#include "platform/process_state.h"
#include "platform/resources.h"
#include "platform/run_log.h"
#include "platform/text.h"

namespace {
// "Copying", a space and an entry name of up to 259 characters.
char gCopyingText[8 + kEntryNameSize];

// Extracts the reader's current record (entry index of the directory), naming it on the status line and
// advancing the display; what it made is noted for a first installation.
bool CopyCurrentEntry(uint32_t index) {
  FormatText(gCopyingText, sizeof gCopyingText, "%s %s", Text(CopyingLabel), gPackage.current.name);
  {
    PhaseTimer timing(kPaintPhase);
    SetStatusText(gCopyingText);
  }
  EntryMade made;
  const bool extracted = ExtractEntry(nullptr, gInstallFolder, kProtectedFolders, 3, &made);
  NoteMade(index, made);
  if (!extracted) {
    LogFormat("Failed: %s%s", gInstallFolder, gPackage.current.name);
    return false;
  }
  gProgress.bytesDone += int32_t(gPackage.current.storedSize + sizeof(DirectoryRecord));
  PhaseTimer timing(kPaintPhase);
  UpdateProgress();
  return true;
}
}  // namespace

namespace {
// Where the copy's time went, one "phase milliseconds" pair after another (the benchmarks read it).
void LogCopyAccount() {
  char line[256] = "Where the copy's time went (ms):";
  for (int phase = 0; phase < kCopyPhases; ++phase) {
    char item[40];
    // In double, like the stopwatch: a 64-bit division would link the compiler's division helpers.
    FormatText(item, sizeof item, " %s %u", kCopyPhaseNames[phase], unsigned(double(gCopyAccount[phase]) / 1000));
    AppendText(line, sizeof line, item);
  }
  LogText(line);
}
}  // namespace

bool CopyPackage(int packageId, int digestId) {
  uint32_t size = 0;
  const void* package = FindBinaryResource(packageId, &size);
  // Refused before a single file is written: a package that is not the one built, or one whose reader
  // would run past its end.
  bool intact = false;
  {
    PhaseTimer timing(kDigestPhase);
    intact = VerifyPackageDigest(package, size, digestId) && CheckPackageShape(package, size, nullptr);
  }
  if (!intact) {
    ShowMessageBox(gBackgroundWindow, Text(PackageCorrupt), MB_ICONERROR);
    return false;
  }
  // A package that does not open has shown its message (an unknown version); the copy then stops at once.
  bool copied = OpenPackage(package, size);
  const uint32_t entries = gPackage.header.version == kArchiveVersionSingle ? 1 : gPackage.header.entryCount;
  // A first installation keeps marks of what it makes; without the memory for them it makes nothing.
  copied = copied && (!gFirstInstallation || KeepMadeMarks(entries));
  LogFormat("Copying %u files into %s", entries, gInstallFolder);
  gProgress.bytesDone += sizeof(ArchiveHeader);
  uint32_t index = 0;
  if (copied && gPackage.header.version == kArchiveVersionSingle) {
    copied = CopyCurrentEntry(0);  // the single-record form has no directory: its one entry is the package
    index = copied ? 1 : 0;
  } else {
    copied = copied && RewindDirectory();
    if (copied) StartBlockPipeline();  // the blocks are inflated on a worker, ahead of the writes
    for (; copied && index < entries; ++index) copied = NextRecord() && CopyCurrentEntry(index);
    if (!copied && index) --index;
  }
  // The add-on's files are the add-on's: its own manifest names them for the uninstaller.
  if (copied && kSetupKind == AddOnSetup) copied = WriteAddOnManifest(gInstallFolder);
  if (copied) {
    LogFormat("Copied %u files", entries);
    LogCopyAccount();
  } else {
    LogFormat("The copy stopped after %u of %u files", index, entries);
    // Nothing of a first installation may stay behind: no record names it, so nothing could remove it.
    if (gFirstInstallation) RemoveMadeEntries();
  }
  ClosePackage();
  return copied;
}

bool RunInstall() {
  gProgress.revealedRows = 0;
  gProgress.range = gDisplayImage.height;
  ShowProgress();
  gProgress.bytesDone = 0;
  uint32_t size = 0;
  FindBinaryResource(IDR_PACKAGE, &size);
  gProgress.total = int32_t(size);
  // A program without its package is refused by the copy like a damaged one, with the same message.
  if (!CopyPackage(IDR_PACKAGE, IDR_DIGEST)) {
    HideProgress();
    if (gFirstInstallation) RemoveMadeInstallFolder();
    return false;
  }
  gProgress.bytesDone = gProgress.total;
  UpdateProgress();
  HideProgress();
  SetStatusText(" ");
  return true;
}
