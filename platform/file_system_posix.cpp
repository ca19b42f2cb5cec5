// The POSIX back end of the file access layer, for the host build of the portable core. Paths use
// backslashes as on Windows; they are turned into slashes here. A drive prefix ("C:") names the folder a
// test declared as drive C:, and is refused without one.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/file_system.h"
#include "platform/held_folder.h"
#include "platform/host_record.h"

// The one host record, shared by every host back-end call and the tests, built on first use.
HostRecord& Host() {
  static HostRecord record;
  return record;
}

// Held game folders are let go before the record is wiped. Only echoMessages survives the reset.
void ResetHostRecord() {
  ReleaseGameFolders();
  bool echo = Host().echoMessages;
  Host() = HostRecord{};
  Host().echoMessages = echo;
}

// Example: with driveC "/tmp/c", "C:\data\a.txt" becomes "/tmp/c/data/a.txt". Any other drive
// letter, or no declared drive C:, gives an empty string, which no later stat, open or mkdir
// finds.
std::string HostPath(const char* name) {
  std::string path(name);
  for (char& c : path)
    if (c == '\\') c = '/';
  if (path.size() >= 2 && path[1] == ':') {
    if ((path[0] != 'C' && path[0] != 'c') || Host().driveC.empty()) return std::string();
    path = Host().driveC + path.substr(2);
  }
  return path;
}

namespace {

// Handles are descriptors plus one, so descriptor 0 becomes handle 1 rather than null, and fd 3 is
// handle 4.
int ToDescriptor(FileHandle handle) { return int(reinterpret_cast<intptr_t>(handle)) - 1; }
FileHandle ToHandle(int fd) { return reinterpret_cast<FileHandle>(static_cast<intptr_t>(fd + 1)); }

// Matches a pattern with * and ? against a name (case-sensitive, as the host file system is).
bool Matches(const char* pattern, const char* name) {
  if (!*pattern) return !*name;
  // A star first tries matching nothing, then swallows one character and tries again. For example,
  // "*.txt" against "a.txt" fails at "" and then succeeds once the star has taken "a".
  if (*pattern == '*') return Matches(pattern + 1, name) || (*name && Matches(pattern, name + 1));
  return *name && (*pattern == '?' || *pattern == *name) && Matches(pattern + 1, name + 1);
}
}  // namespace

FileHandle SystemOpenProgram() {
  // O_CLOEXEC keeps the descriptor out of any program this process starts.
  int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  return fd < 0 ? nullptr : ToHandle(fd);
}

void SystemClose(FileHandle handle) { close(ToDescriptor(handle)); }

// Reads until count bytes have arrived or the end of the file is reached, retrying calls cut short
// by a signal. Example: 100 asked with 60 left gives done 60 and true.
bool SystemRead(FileHandle handle, void* dest, uint32_t count, uint32_t* done) {
  uint32_t total = 0;
  while (total < count) {
    ssize_t n = read(ToDescriptor(handle), static_cast<char*>(dest) + total, count - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      *done = total;
      return false;
    }
    if (n == 0) break;
    total += uint32_t(n);
  }
  *done = total;
  return true;
}

bool SystemWrite(FileHandle handle, const void* source, uint32_t count, uint32_t* done) {
  // Test hook: each pending failure makes one write report zero bytes without touching the file.
  if (Host().failWrites > 0) {
    --Host().failWrites;
    *done = 0;
    return false;
  }
  uint32_t total = 0;
  while (total < count) {
    ssize_t n = write(ToDescriptor(handle), static_cast<const char*>(source) + total, count - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      *done = total;
      return false;
    }
    total += uint32_t(n);
  }
  *done = total;
  return true;
}

uint32_t SystemFileSize(FileHandle handle) {
  struct stat st;
  if (fstat(ToDescriptor(handle), &st) != 0) return kAllOnes;
  return uint32_t(st.st_size);
}

uint32_t SystemSeek(FileHandle handle, uint32_t offset, bool fromEnd) {
  // When seeking from the end, offset is ignored. The result is the new position, or kAllOnes on
  // failure.
  off_t at = lseek(ToDescriptor(handle), fromEnd ? 0 : off_t(offset), fromEnd ? SEEK_END : SEEK_SET);
  return at < 0 ? kAllOnes : uint32_t(at);
}

FoundKind SystemFindFirst(const char* pattern) {
  std::string path = HostPath(pattern);
  size_t slash = path.rfind('/');
  // A name without a slash is looked for in the current folder. "/x" is looked for in the root.
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
  // Without a wildcard, the name is stat-ed directly, so links are followed. An empty last part,
  // as after a trailing slash, finds nothing.
  if (leaf.find_first_of("*?") == std::string::npos) {
    struct stat st;
    if (leaf.empty() || stat(path.c_str(), &st) != 0) return FoundKind::Nothing;
    return S_ISDIR(st.st_mode) ? FoundKind::Folder : FoundKind::File;
  }
  DIR* d = opendir(dir.c_str());
  if (!d) return FoundKind::Nothing;
  FoundKind kind = FoundKind::Nothing;
  // The first entry in readdir's order that matches and can be stat-ed decides the kind. The
  // entries "." and ".." are matched like any other name.
  while (dirent* e = readdir(d)) {
    if (!Matches(leaf.c_str(), e->d_name)) continue;
    struct stat st;
    std::string full = dir + "/" + e->d_name;
    if (stat(full.c_str(), &st) == 0) {
      kind = S_ISDIR(st.st_mode) ? FoundKind::Folder : FoundKind::File;
      break;
    }
  }
  closedir(d);
  return kind;
}

// Records the wait instead of sleeping, so tests run at full speed and can check the waits.
void SystemSleep(uint32_t milliseconds) { Host().sleeps.push_back(milliseconds); }

void SystemShowMessage(const char* text) {
  Host().messages.push_back(text);
  if (Host().echoMessages) fprintf(stderr, "%s\n", text);
}

bool SystemSetFileStamp(FileHandle handle, uint64_t filetime) {
  // FILETIME counts 100 ns from 1601-01-01; Unix time from 1970-01-01.
  const uint64_t kEpochDifference = 116444736000000000ull;
  // Times before 1970 are clamped to the Unix epoch. Example: kEpochDifference + 15,000,000 gives
  // 1 s and 500,000,000 ns, set as both access and modification time.
  if (filetime < kEpochDifference) filetime = kEpochDifference;
  uint64_t since = filetime - kEpochDifference;
  struct timespec times[2];
  times[0].tv_sec = time_t(since / 10000000ull);
  times[0].tv_nsec = long(since % 10000000ull) * 100;
  times[1] = times[0];
  return futimens(ToDescriptor(handle), times) == 0;
}

bool SystemCreateFolder(const char* path) {
  std::string p = HostPath(path);
  // The parent must exist. Mode 0755 is further narrowed by the umask.
  return !p.empty() && mkdir(p.c_str(), 0755) == 0;
}
