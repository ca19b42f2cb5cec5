/*
 * Writes every entry of a package below a folder with the archive's own extraction code.
 * ExtractPackage puts dest into the installer's folder form and creates it when missing. It then
 * opens the package into the global gPackage and walks the directory record by record, passing
 * each entry to ExtractEntry; a single-entry archive has no directory to walk. The package is
 * closed on both the failing path and the finishing path.
 */
#include "tools/zpack/unpack.h"

#include "archive/block_pipeline.h"
#include "archive/extract.h"
#include "archive/package_reader.h"
#include "platform/file_access.h"
#include "platform/text.h"

bool ExtractPackage(const PackageFile& package, const char* dest, uint32_t* extracted,
                    std::vector<std::string>* failed, std::string* error) {
  *extracted = 0;
  failed->clear();
  // The installer's form of a folder: backslashes, one at the end (the POSIX back end turns them back).
  char folder[kPathSize];
  // The length check keeps room for the final backslash that is added after the folder exists.
  if (!CopyText(folder, sizeof folder, dest) || TextLength(folder) + 1 >= sizeof folder || !*folder) {
    *error = std::string("the destination folder name is empty or too long: ") + dest;
    return false;
  }
  for (char* p = folder; *p; ++p)
    if (*p == '/') *p = '\\';
  size_t length = TextLength(folder);
  while (length > 1 && folder[length - 1] == '\\') folder[--length] = 0;
  if (!FolderExists(folder) && !CreateFolderPath(folder, FolderMode::Folder)) {
    *error = std::string("cannot create the destination folder ") + dest;
    return false;
  }
  if (!EndsWithChar(folder, '\\')) AppendText(folder, sizeof folder, "\\");

  if (package.size < sizeof(ArchiveHeader) || !OpenPackage(package.data(), package.size)) {
    // ClosePackage is called even when the open failed.
    ClosePackage();
    *error = "the package does not open";
    return false;
  }
  bool single = gPackage.header.version == kArchiveVersionSingle;
  uint32_t count = single ? 1 : gPackage.header.entryCount;
  if (!single && RewindDirectory()) StartBlockPipeline();
  for (uint32_t i = 0; i < count; ++i) {
    // A directory record that cannot be read ends the loop, since the records after it cannot be
    // reached. The entries already written stay counted.
    if (!single && !NextRecord()) {
      failed->push_back("record " + std::to_string(i) + " of the directory");
      break;
    }
    if (ExtractEntry(nullptr, folder, nullptr, 0)) {
      ++*extracted;
    } else {
      failed->push_back(gPackage.current.name);
    }
  }
  ClosePackage();
  return true;
}
