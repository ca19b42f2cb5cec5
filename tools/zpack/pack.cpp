/*
 * Builds a package archive from a scanned game folder and writes its MD5 digest, first writing
 * both under temporary names beside the outputs. BuildPackage scans the folder and installs
 * handlers for SIGINT, SIGTERM and SIGHUP that remove the temporaries named in gTempNames.
 * WriteArchive then writes a placeholder header, the compressed blocks that CompressBlocks hands
 * to TakeBlock in order, and the directory, and finally rewrites the header with the directory
 * offset. Writer carries the write position and the directory records, whose data offsets and
 * stored sizes are filled in as blocks arrive. The finished file is read back for its digest, and
 * the temporaries are renamed onto their final names only when every step succeeded.
 */
#include "tools/zpack/pack.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "archive/format.h"
#include "archive/md5.h"
#include "tools/zpack/block_compress.h"
#include "tools/zpack/game_folder.h"

namespace {
// Names of the temporary outputs, so that an interrupted build removes them (a signal handler may only
// use what is already in place).
char gTempNames[2][4096];

// Slot 0 holds the archive's temporary name and slot 1 the digest's; an empty slot is skipped.
// Only unlink and _exit are used, which a signal handler may call, and the exit status is 128 plus
// the signal, e.g. 130 for SIGINT.
void RemoveTempsAndExit(int signal) {
  for (const char* name : gTempNames)
    if (*name) unlink(name);
  _exit(128 + signal);
}

void Remember(int slot, const std::string& name) {
  // A name that does not fit its slot together with its NUL is not recorded.
  if (name.size() < sizeof gTempNames[slot]) memcpy(gTempNames[slot], name.c_str(), name.size() + 1);
}

// What the writer knows while the blocks arrive in order.
struct Writer {
  const std::vector<GameFile>* files;
  const PackOptions* options;
  FILE* out;
  std::string outName;
  uint64_t position;            // archive bytes written so far
  uint64_t directoryBytes;      // what the directory will add at the end
  // Records below this index already have their data offset; PlaceUpTo advances it.
  uint32_t placed;              // records whose data offset is known
  std::vector<DirectoryRecord> records;
  PackSummary* summary;
  uint32_t filesDone;
  uint64_t totalBytes;          // bytes of all files, for the progress line
  std::chrono::steady_clock::time_point lastShown;
};

bool Fail(std::string* error, const std::string& reason) {
  *error = reason;
  return false;
}

// A file's data begin where the previous one's end, also for files without blocks.
void PlaceUpTo(Writer* w, uint32_t file) {
  // Every record up to and including file that still lacks an offset gets the current position.
  // When called at a file's first block, this also places earlier files that had no blocks: after
  // a 0-byte file 3, file 4's first block gives files 3 and 4 the same offset.
  for (; w->placed <= file && w->placed < w->records.size(); ++w->placed)
    w->records[w->placed].dataOffset = uint32_t(w->position);
}

void ShowProgress(Writer* w, bool last) {
  if (!w->options->showProgress) return;
  auto now = std::chrono::steady_clock::now();
  // Lines are drawn at most every 100 ms, except the last, which is always drawn and ends the
  // line.
  if (!last && now - w->lastShown < std::chrono::milliseconds(100)) return;
  w->lastShown = now;
  // Units of 100,000 bytes give one decimal of a megabyte: 2,345,678 bytes give 23, printed as
  // 2.3.
  uint64_t done = w->summary->inputBytes / 100000, total = w->totalBytes / 100000;  // tenths of a MB
  fprintf(stderr, "\rpacking %u/%zu files, %llu.%llu of %llu.%llu MB", w->filesDone, w->files->size(),
          (unsigned long long)(done / 10), (unsigned long long)(done % 10), (unsigned long long)(total / 10),
          (unsigned long long)(total % 10));
  if (last) fputc('\n', stderr);
  fflush(stderr);
}

bool WriteBytes(Writer* w, const void* data, size_t length, std::string* error) {
  // A zero length writes nothing, and position advances only after a full write.
  if (length && fwrite(data, 1, length, w->out) != length)
    return Fail(error, "cannot write " + w->outName + ": " + strerror(errno));
  w->position += length;
  return true;
}

// How a package that reaches the size limit is described.
std::string LimitText(uint64_t limit) {
  std::string text = std::to_string(limit) + " bytes";
  // The MiB form is added only for whole mebibytes, e.g. 3145728 gives "3145728 bytes (3 MiB)".
  if (limit % (1u << 20) == 0) text += " (" + std::to_string(limit >> 20) + " MiB)";
  return text + ", more than a setup program can carry; leave files out (an add-on carries a package of its own) or make "
                "them smaller";
}

bool TakeBlock(void* context, uint32_t file, uint32_t block, const BlockHeader& header, const uint8_t* data,
               std::string* error) {
  Writer* w = static_cast<Writer*>(context);
  // A file's offset is fixed when its first block arrives, before position moves past it.
  if (block == 0) PlaceUpTo(w, file);
  // The limit counts this block plus the whole directory still to come, so a file is refused as
  // soon as the archive could no longer fit.
  uint64_t after = w->position + sizeof header + header.compressedLength + w->directoryBytes;
  if (after >= w->options->sizeLimit)
    return Fail(error, "refused " + PrintableName((*w->files)[file].name) + ": with it the package would reach " +
                           LimitText(w->options->sizeLimit));
  if (!WriteBytes(w, &header, sizeof header, error) || !WriteBytes(w, data, header.compressedLength, error))
    return false;
  // The stored size sums each block's header and compressed data, which is the span verify walks.
  w->records[file].storedSize += uint32_t(sizeof header) + header.compressedLength;
  ++w->summary->blocks;
  if (header.method == kMethodStored) ++w->summary->storedBlocks;
  w->summary->inputBytes += header.uncompressedLength;
  // A file counts as done at its last block, which is how the progress count advances.
  if (block + 1 == w->records[file].blockCount) w->filesDone = file + 1;
  ShowProgress(w, false);
  return true;
}

// Creates a fresh file for writing beside its final name.
FILE* CreateBeside(const std::string& finalName, std::string* tempName, std::string* error) {
  *tempName = finalName + ".zpack-" + std::to_string(getpid());
  unlink(tempName->c_str());
  int fd = open(tempName->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  FILE* file = fd < 0 ? nullptr : fdopen(fd, "wb");
  if (!file) {
    if (fd >= 0) close(fd);
    *error = "cannot create " + *tempName + ": " + strerror(errno);
  }
  // The first temporary goes to slot 0 and the second to slot 1, for the signal handler.
  Remember(gTempNames[0][0] ? 1 : 0, *tempName);
  return file;
}

bool DigestFile(const std::string& name, uint8_t digest[16], std::string* error) {
  // The digest is taken from the file as written and read back in kBlockSize chunks, so it covers
  // exactly the bytes on disk.
  FILE* in = fopen(name.c_str(), "rb");
  if (!in) return Fail(error, "cannot read back " + name + ": " + strerror(errno));
  Md5Context context;
  Md5Start(&context);
  std::vector<uint8_t> buffer(kBlockSize);
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), in)) > 0) Md5Add(&context, buffer.data(), uint32_t(n));
  bool ok = !ferror(in);
  fclose(in);
  Md5Finish(&context, digest);
  return ok || Fail(error, "cannot read back " + name);
}

bool WriteArchive(Writer* w, std::string* error) {
  const std::vector<GameFile>& files = *w->files;
  // Records start zeroed, so name padding, data offsets and stored sizes are 0 until blocks fill
  // them in.
  w->records.assign(files.size(), DirectoryRecord{});
  for (size_t i = 0; i < files.size(); ++i) {
    DirectoryRecord& r = w->records[i];
    r.magic = kRecordMagic;
    memcpy(r.name, files[i].name.data(), files[i].name.size());  // checked to fit, the rest stays zero
    // The block count follows from the size alone, and TakeBlock compares against it to recognise
    // a file's last block.
    r.blockCount = BlockCount(files[i].size);
    // The 64-bit FILETIME is split into its low and high halves.
    r.timeLow = uint32_t(files[i].time);
    r.timeHigh = uint32_t(files[i].time >> 32);
  }
  // The directory's size is known before any data are written, so TakeBlock can count it against
  // the size limit.
  w->directoryBytes = uint64_t(files.size()) * sizeof(DirectoryRecord);
  if (sizeof(ArchiveHeader) + w->directoryBytes >= w->options->sizeLimit)
    return Fail(error, "refused: the directory of " + std::to_string(files.size()) + " entries alone would reach " +
                           LimitText(w->options->sizeLimit));

  // The directory offset is 0 for now; the header is rewritten once the directory's place is
  // known.
  ArchiveHeader header{kArchiveMagic, kArchiveVersionDirectory, uint32_t(files.size()), 0};
  if (!WriteBytes(w, &header, sizeof header, error)) return false;
  if (!CompressBlocks(files, w->options->threads, TakeBlock, w, error)) return false;
  // Files without blocks that come after the last data are placed at the directory's offset.
  PlaceUpTo(w, uint32_t(files.size()));
  w->filesDone = uint32_t(files.size());
  ShowProgress(w, true);

  header.directoryOffset = uint32_t(w->position);
  for (const DirectoryRecord& r : w->records)
    if (!WriteBytes(w, &r, sizeof r, error)) return false;
  w->summary->archiveBytes = uint32_t(w->position);
  // Seeking back overwrites the placeholder header, and the flush makes write errors appear here.
  if (fseek(w->out, 0, SEEK_SET) != 0 || fwrite(&header, sizeof header, 1, w->out) != 1 || fflush(w->out) != 0)
    return Fail(error, "cannot write " + w->outName + ": " + strerror(errno));
  return true;
}
}  // namespace

std::string DigestText(const uint8_t digest[16]) {
  std::string text;
  for (int i = 0; i < 16; ++i) {
    char hex[3];
    snprintf(hex, sizeof hex, "%02x", digest[i]);
    text += hex;
  }
  return text;
}

bool BuildPackage(const PackOptions& options, PackSummary* summary, std::string* error) {
  *summary = PackSummary{};
  std::vector<GameFile> files;
  if (!ScanGameFolder(options.gameDir, &files, error, options.withManifest, options.added)) return false;
  summary->entries = uint32_t(files.size());

  std::string tempName, digestTemp;
  // The slots are cleared before the handlers are installed, so an interrupt never removes a name
  // left over from an earlier build.
  memset(gTempNames, 0, sizeof gTempNames);
  struct sigaction cleanup = {}, previous[3];
  const int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};
  cleanup.sa_handler = RemoveTempsAndExit;
  // The previous handlers are kept so they can be restored at the end.
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &cleanup, &previous[i]);
  Writer w{&files, &options, nullptr, options.output, 0, 0, 0, {}, summary, 0, 0, {}};
  for (const GameFile& f : files) w.totalBytes += f.size;
  w.out = CreateBeside(options.output, &tempName, error);
  bool ok = w.out != nullptr;
  if (ok) {
    ok = WriteArchive(&w, error);
    // A failed close can lose buffered data, so it fails the build when nothing failed earlier.
    if (fclose(w.out) != 0 && ok) ok = Fail(error, "cannot write " + tempName + ": " + strerror(errno));
    if (!ok && options.showProgress) fputc('\n', stderr);  // end the progress line before the reason
  }
  // The digest is taken only from a complete archive.
  ok = ok && DigestFile(tempName, summary->digest, error);

  // The digest file is written only after the archive is complete and digested.
  if (ok && options.digest) {
    FILE* digest = CreateBeside(options.digest, &digestTemp, error);
    ok = digest != nullptr;
    if (ok) {
      bool written = fwrite(summary->digest, 1, 16, digest) == 16;
      if (fclose(digest) != 0 || !written) ok = Fail(error, "cannot write " + digestTemp + ": " + strerror(errno));
    }
  }
  // Renaming comes last, so the final names receive only finished files.
  if (ok && rename(tempName.c_str(), options.output) != 0)
    ok = Fail(error, "cannot rename " + tempName + " to " + options.output + ": " + strerror(errno));
  if (ok && options.digest && rename(digestTemp.c_str(), options.digest) != 0)
    ok = Fail(error, "cannot rename " + digestTemp + " to " + options.digest + ": " + strerror(errno));
  // On failure the temporaries are removed. w.out stays non-null after fclose, which marks that
  // the archive's temporary was created.
  if (!ok && w.out) {
    unlink(tempName.c_str());
    if (!digestTemp.empty()) unlink(digestTemp.c_str());
  }
  // On every path, the handlers are restored and the slots cleared before returning.
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &previous[i], nullptr);
  memset(gTempNames, 0, sizeof gTempNames);
  return ok;
}
