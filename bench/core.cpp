// Benchmarks of the portable core on the built package, each against a reference measured in the same
// run: MD5 against OpenSSL's, extraction against a plain inflate-and-write loop. Prints ratios.
//   bench_core dist/package.bin
#include <fcntl.h>
#include <openssl/md5.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "archive/extract.h"
#include "archive/format.h"
#include "archive/md5.h"
#include "archive/package_reader.h"
#include "platform/host_record.h"

namespace {
using Clock = std::chrono::steady_clock;

// Runs f rounds times and returns its fastest run in seconds; with zero rounds the result is the
// 1e9 seed.
template <class F>
double BestSeconds(int rounds, F f) {
  double best = 1e9;
  for (int i = 0; i < rounds; ++i) {
    auto start = Clock::now();
    f();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

// Returns an empty vector when the file cannot be opened or reads short, which main reports as
// unreadable.
std::vector<uint8_t> ReadFile(const char* path) {
  std::vector<uint8_t> bytes;
  FILE* f = fopen(path, "rb");
  if (!f) return bytes;
  fseek(f, 0, SEEK_END);
  bytes.resize(size_t(ftell(f)));
  fseek(f, 0, SEEK_SET);
  if (fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) bytes.clear();
  fclose(f);
  return bytes;
}

// Empties and recreates the folder through the shell. This happens once before the timed rounds,
// so later rounds write over the files of the first.
std::string FreshFolder(const char* tag) {
  std::string path = std::string("/tmp/zarlo-bench-") + tag;
  std::system(("rm -rf " + path + " && mkdir -p " + path).c_str());
  return path;
}

// The reference: every block inflated into a 1 MiB buffer and written, files in one flat folder.
void PlainExtract(const std::vector<uint8_t>& archive, const std::string& folder) {
  // Walks the directory layout's records as raw bytes and names each file by its index, so no
  // folders are needed.
  ArchiveHeader h;
  memcpy(&h, archive.data(), sizeof h);
  std::vector<uint8_t> out(kBlockSize);
  for (uint32_t i = 0; i < h.entryCount; ++i) {
    DirectoryRecord r;
    memcpy(&r, archive.data() + h.directoryOffset + i * sizeof r, sizeof r);
    int fd = open((folder + "/" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    size_t at = r.dataOffset;
    for (uint32_t b = 0; b < r.blockCount; ++b) {
      BlockHeader bh;
      memcpy(&bh, archive.data() + at, sizeof bh);
      const uint8_t* data = archive.data() + at + sizeof bh;
      // Stored blocks are written straight from the archive; zlib blocks go through the buffer of
      // kBlockSize bytes.
      if (bh.method == kMethodZlib) {
        uLongf n = kBlockSize;
        uncompress(out.data(), &n, data, bh.compressedLength);
        data = out.data();
      }
      if (write(fd, data, bh.uncompressedLength) < 0) abort();
      at += sizeof bh + bh.compressedLength;
    }
    close(fd);
  }
}

void InstallerExtract(const std::vector<uint8_t>& archive, const std::string& folder) {
  // ExtractEntry wants a destination that ends in a backslash, so the slashes are turned round,
  // giving for example \tmp\zarlo-bench-installer\.
  std::string dest = folder + "/";
  for (char& c : dest)
    if (c == '/') c = '\\';
  OpenPackage(archive.data(), uint32_t(archive.size()));
  // NextRecord loads each record into the reader's current record, and the null name makes
  // ExtractEntry take that record; the three skip fragments are kProtectedFolders.
  RewindDirectory();
  while (NextRecord()) ExtractEntry(nullptr, dest.c_str(), kProtectedFolders, 3);
  ClosePackage();
}
}  // namespace

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "dist/package.bin";
  std::vector<uint8_t> archive = ReadFile(path);
  if (archive.empty()) {
    fprintf(stderr, "cannot read %s\n", path);
    return 1;
  }
  Host().echoMessages = true;
  // Decimal megabytes, so the rates print in MB/s of a million bytes.
  double mb = archive.size() / 1e6;

  uint8_t digest[16];
  // Interleaved rounds, best of each, so that a busy moment of the machine hits both alike.
  double ours = 1e9, openssl = 1e9;
  for (int round = 0; round < 15; ++round) {
    ours = std::min(ours, BestSeconds(1, [&] {
      Md5Context c;
      Md5Start(&c);
      Md5Add(&c, archive.data(), uint32_t(archive.size()));
      Md5Finish(&c, digest);
    }));
    openssl = std::min(openssl, BestSeconds(1, [&] { MD5(archive.data(), archive.size(), digest); }));
  }

  std::string a = FreshFolder("plain"), b = FreshFolder("installer");
  double plain = BestSeconds(5, [&] { PlainExtract(archive, a); });
  double installer = BestSeconds(5, [&] { InstallerExtract(archive, b); });

  printf("%-34s %10s %10s %8s  %s\n", "measure", "ours MB/s", "ref MB/s", "ratio", "goal");
  // The ratio is our speed over the reference's: ours at 0.50 s against OpenSSL at 0.45 s gives
  // 0.90, below the goal.
  printf("%-34s %10.0f %10.0f %8.2f  >= 0.95 (OpenSSL MD5)\n", "MD5 of the package", mb / ours, mb / openssl,
         openssl / ours);
  // Same for extraction: the plain loop's time over the installer's path.
  printf("%-34s %10.0f %10.0f %8.2f  >= 0.90 (plain inflate+write)\n", "extraction of the package", mb / installer,
         mb / plain, plain / installer);
  printf("extraction seconds: installer %.3f, plain loop %.3f\n", installer, plain);
  // Removes both folders once the report is printed.
  std::system(("rm -rf " + a + " " + b).c_str());
  return 0;
}
