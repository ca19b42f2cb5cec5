#include "archive/extract.h"

#include <cstring>

#include "archive/block_pipeline.h"
#include "archive/entry_name.h"
#include "archive/package_reader.h"
#include "platform/copy_account.h"
#include "platform/file_access.h"
#include "platform/memory_blocks.h"
#include "platform/text.h"

const char* const kProtectedFolders[3] = {
    "data root\\gallery configurations\\",
    "data root\\gallery templates\\",
    "data root\\system\\lighting\\static lighting\\",
};

namespace {
const char kNotFoundText[] = "Could not locate the file in the compressed file library.";
const char kNameTooLongText[] = "The filename is too large for the compressed file structures to manage.";

// Writes the blocks of the current record, from offset on, into the open file; true when every block was
// written. The worker's blocks are taken when it runs; otherwise each is decoded here, into the reader's
// block buffer (made on first use, kept while the package is open).
bool WriteBlocks(FileHandle file, uint32_t offset) {
  const uint32_t record = gPackage.cursor ? gPackage.cursor - 1 : 0;
  bool pipelined = true;
  for (uint32_t left = gPackage.current.blockCount; left; --left) {
    DecodedBlock block;
    if (pipelined) {
      PhaseTimer waiting(kWaitPhase);
      pipelined = TakePipelinedBlock(record, &block);
    }
    if (!pipelined) {
      if (!gPackage.block) gPackage.block = static_cast<unsigned char*>(AllocateBlock(kBlockSize, true));
      if (!gPackage.block) return false;
      PhaseTimer decoding(kInflatePhase);
      block = DecodeBlock(offset, gPackage.block);
    }
    if (block.fault != BlockFault::None) {
      ShowBlockFault(block.fault);
      return false;
    }
    offset = block.next;
    PhaseTimer writing(kWritePhase);
    if (!WriteToFile(file, block.data, block.length)) return false;
  }
  ReleasePipelinedBlock();
  return true;
}
}  // namespace

bool ExtractEntry(const char* name, const char* destination, const char* const* skipList, int skipCount,
                  EntryMade* made) {
  EntryMade noted = {};
  if (!made) made = &noted;
  *made = EntryMade{};
  uint32_t offset;
  if (name) {
    if (TextLength(name) > kEntryNameSize) {
      ShowMessage(kNameTooLongText);
      return false;
    }
    StopBlockPipeline();  // the worker follows the directory's order, which a lookup leaves
    offset = FindEntry(name);
  } else {
    offset = gPackage.current.dataOffset;
  }
  const DirectoryRecord& record = gPackage.current;
  if (offset == 0 || IsUnsafeEntryName(record.name)) {
    ShowMessage(kNotFoundText);
    return false;
  }

  char path[kPathSize];  // the whole name, for the messages and the protected folders
  if (!CopyText(path, sizeof path, destination) || !AppendText(path, sizeof path, record.name)) {
    ShowMessage(kNameTooLongText);
    return false;
  }
  // Every folder on the way is held as itself from the destination on, made where it is missing: a link
  // anywhere below the destination ends the entry, and nothing met on the way can be swapped for one
  // before the file is made. The destination is the run's game folder, held (and made, when it is not
  // there yet) once for the whole run.
  bool walked = false;
  {
    PhaseTimer timing(kFoldersPhase);
    PartKind met = PartKind::Other;
    int folders = 0;
    // The walk keeps the destination it held for the entry before: only the first entry asks for it.
    const bool held = gPackage.held.root[0] && strcmp(gPackage.held.root, destination) == 0;
    walked = (held || HoldGameFolder(destination, &folders)) &&
             WalkToFolderOf(gPackage.held, destination, record.name, true, &met);
    made->destinationFolders = uint8_t(folders);
  }
  made->firstFolder = uint8_t(gPackage.held.made);
  PartName leaf;
  if (!walked || !MakeLastPartName(record.name, &leaf)) {
    ShowNamedMessage(kCreateFailedText, path);
    return false;
  }
  FolderHandle folder = HeldFolderOf(gPackage.held);
  // The name is matched first: only a file in a protected folder costs a look at the disk.
  bool isProtected = false;
  for (int i = 0; i < skipCount && !isProtected; ++i) isProtected = ContainsNoCase(path, skipList[i]);
  if (isProtected && ProbePart(folder, leaf) == PartKind::File) return true;
  FileHandle file = nullptr;
  bool replaced = false;
  {
    PhaseTimer timing(kCreatePhase);
    file = CreateFileIn(folder, leaf, path, &replaced);
  }
  if (!file) return false;
  made->file = !replaced;
  const bool extracted = WriteBlocks(file, offset);
  {
    PhaseTimer timing(kClosePhase);
    SetFileStamp(file, RecordTime(record));
    CloseFile(file);
  }
  // A file cut short is removed: left in place (with the entry's time stamp) it would look installed,
  // and a repair would keep it for good if it lies in a protected folder.
  if (!extracted) DeletePart(folder, leaf);
  return extracted;
}

bool CreateFolderPath(const char* path, FolderMode mode, int* made) {
  int count = 0;
  if (!made) made = &count;
  *made = 0;
  char folder[kPathSize];
  if (!CopyText(folder, sizeof folder, path)) return false;
  if (mode == FolderMode::File) folder[LastPathPart(folder) - folder] = 0;  // the folder the file goes in
  return MakeFolderPath(folder, made);
}
