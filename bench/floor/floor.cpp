// The copy's floor: the work no installer can skip, on the package Setup.exe carries, with the fastest
// means at hand and nothing else (no window, no message, no progress): find the package resource, check
// its MD5 digest, inflate every block (libdeflate) and write every file, one call per block, with its
// time stamp. Like Setup.exe, it uses two cores: a worker inflates the blocks, in order, a few ahead of
// the writes. bench/installer.sh and bench/scale.sh time it against Setup.exe's copy phase.
//
//   floor.exe FOLDER     installs into FOLDER (which must exist); prints the milliseconds the work took,
//                        then one line "PHASE MS" for each phase: digest, create, write, stamp, close,
//                        wait (the writes waiting for the worker), and inflate (the worker's own time,
//                        beside the rest)
//
// Exit code 0 when every file was written.
#include <windows.h>

#include <libdeflate.h>

#include "archive/format.h"
#include "archive/md5.h"
#include "base/ids.h"

namespace {
// Milliseconds of each phase, in performance-counter ticks until printed.
enum Phase { kDigest, kCreate, kWrite, kStamp, kClose, kWait, kInflate, kPhases };
const char* const kPhaseNames[kPhases] = {"digest", "create", "write", "stamp", "close", "wait", "inflate"};
LONGLONG gPhase[kPhases];
LONGLONG Now() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return t.QuadPart;
}
// Adds the time since `from` to a phase and returns now.
LONGLONG Count(Phase phase, LONGLONG from) {
  const LONGLONG now = Now();
  gPhase[phase] += now - from;
  return now;
}

const void* Resource(int id, DWORD* size) {
  HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(id), "BINARY");
  HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
  *size = loaded ? SizeofResource(nullptr, found) : 0;
  return loaded ? LockResource(loaded) : nullptr;
}

// Creates every folder of path's parent that does not exist yet (path is changed and restored).
void CreateParents(char* path, size_t from) {
  for (size_t i = from; path[i]; ++i) {
    if (path[i] != '\\') continue;
    path[i] = 0;
    CreateDirectoryA(path, nullptr);
    path[i] = '\\';
  }
}

// The worker's side: every block of the package in directory order, inflated into a ring of buffers.
constexpr uint32_t kSlots = 4;
struct Ring {
  const unsigned char* package;
  ArchiveHeader header;
  HANDLE free, filled;
  unsigned char* buffers[kSlots];
  const unsigned char* data[kSlots];  // the block's bytes (its buffer, or the package for a stored block)
  bool good[kSlots];
};

DWORD WINAPI Inflate(void* context) {
  Ring& ring = *static_cast<Ring*>(context);
  libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
  uint32_t slot = 0;
  for (uint32_t i = 0; i < ring.header.entryCount; ++i) {
    DirectoryRecord record;
    memcpy(&record, ring.package + ring.header.directoryOffset + i * sizeof record, sizeof record);
    const unsigned char* at = ring.package + record.dataOffset;
    for (uint32_t b = 0; b < record.blockCount; ++b, slot = (slot + 1) % kSlots) {
      WaitForSingleObject(ring.free, INFINITE);
      BlockHeader block;
      memcpy(&block, at, sizeof block);
      at += sizeof block;
      ring.data[slot] = at;
      ring.good[slot] = true;
      if (block.method == kMethodZlib) {
        const LONGLONG start = Now();
        size_t produced = 0;
        ring.good[slot] = inflater && libdeflate_zlib_decompress(inflater, at, block.compressedLength, ring.buffers[slot],
                                                                 kBlockSize, &produced) == LIBDEFLATE_SUCCESS &&
                          produced == block.uncompressedLength;
        ring.data[slot] = ring.buffers[slot];
        Count(kInflate, start);
      }
      at += block.compressedLength;
      ReleaseSemaphore(ring.filled, 1, nullptr);
    }
  }
  return 0;
}

bool Install(const char* folder) {
  DWORD size = 0, digestSize = 0;
  const unsigned char* package = static_cast<const unsigned char*>(Resource(IDR_PACKAGE, &size));
  const void* digest = Resource(IDR_DIGEST, &digestSize);
  if (!package || !digest || digestSize < 16 || size < sizeof(ArchiveHeader)) return false;
  LONGLONG at = Now();
  Md5Context md5;
  uint8_t sum[16];
  Md5Start(&md5);
  Md5Add(&md5, package, size);
  Md5Finish(&md5, sum);
  if (memcmp(sum, digest, 16) != 0) return false;
  Count(kDigest, at);

  static Ring ring;
  ring.package = package;
  memcpy(&ring.header, package, sizeof ring.header);
  const ArchiveHeader& header = ring.header;
  if (header.version != kArchiveVersionDirectory ||
      header.entryCount > (size - header.directoryOffset) / sizeof(DirectoryRecord))
    return false;
  for (unsigned char*& buffer : ring.buffers) {
    buffer = static_cast<unsigned char*>(VirtualAlloc(nullptr, kBlockSize, MEM_COMMIT, PAGE_READWRITE));
    if (!buffer) return false;
  }
  ring.free = CreateSemaphoreA(nullptr, kSlots, kSlots, nullptr);
  ring.filled = CreateSemaphoreA(nullptr, 0, kSlots, nullptr);
  HANDLE worker = CreateThread(nullptr, 0, Inflate, &ring, 0, nullptr);
  if (!ring.free || !ring.filled || !worker) return false;

  char path[MAX_PATH * 2];
  const size_t base = size_t(lstrlenA(folder));
  memcpy(path, folder, base);
  path[base] = '\\';
  char lastParent[MAX_PATH * 2] = "";
  uint32_t slot = 0;
  for (uint32_t i = 0; i < header.entryCount; ++i) {
    DirectoryRecord record;
    memcpy(&record, package + header.directoryOffset + i * sizeof record, sizeof record);
    record.name[kEntryNameSize - 1] = 0;
    lstrcpynA(path + base + 1, record.name, kEntryNameSize);
    // Folders are made once per run of entries in the same folder (directory order keeps them together).
    char* slash = nullptr;
    for (char* p = path + base + 1; *p; ++p)
      if (*p == '\\') slash = p;
    if (slash) {
      *slash = 0;
      if (lstrcmpiA(path, lastParent) != 0) {
        lstrcpyA(lastParent, path);
        *slash = '\\';
        CreateParents(path, base + 1);
      }
      *slash = '\\';
    }
    at = Now();
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    at = Count(kCreate, at);
    const unsigned char* data = package + record.dataOffset;
    for (uint32_t b = 0; b < record.blockCount; ++b, slot = (slot + 1) % kSlots) {
      BlockHeader block;
      memcpy(&block, data, sizeof block);
      data += sizeof block + block.compressedLength;
      WaitForSingleObject(ring.filled, INFINITE);
      at = Count(kWait, at);
      DWORD written = 0;
      if (!ring.good[slot] || !WriteFile(file, ring.data[slot], block.uncompressedLength, &written, nullptr) ||
          written != block.uncompressedLength)
        return false;
      ReleaseSemaphore(ring.free, 1, nullptr);
      at = Count(kWrite, at);
    }
    FILETIME stamp = {record.timeLow, record.timeHigh};
    SetFileTime(file, &stamp, &stamp, &stamp);
    at = Count(kStamp, at);
    CloseHandle(file);
    Count(kClose, at);
  }
  WaitForSingleObject(worker, INFINITE);
  CloseHandle(worker);
  return true;
}

void Print(const char* text) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, DWORD(lstrlenA(text)), &written, nullptr);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    Print("usage: floor.exe FOLDER\n");
    return 2;
  }
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  const bool installed = Install(argv[1]);
  QueryPerformanceCounter(&end);
  char line[32];
  wsprintfA(line, "%u\n", unsigned((end.QuadPart - start.QuadPart) * 1000 / frequency.QuadPart));
  Print(installed ? line : "failed\n");
  for (int phase = 0; installed && phase < kPhases; ++phase) {
    wsprintfA(line, "%s %u\n", kPhaseNames[phase], unsigned(gPhase[phase] * 1000 / frequency.QuadPart));
    Print(line);
  }
  return installed ? 0 : 1;
}
