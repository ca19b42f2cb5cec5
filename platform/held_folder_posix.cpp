// The POSIX back end of held folders, for the host build and the packer: openat, mkdirat, fstatat and
// unlinkat relative to a held descriptor, every part opened with O_NOFOLLOW. Linux opens a symbolic link
// as itself exactly where Windows opens a reparse point as itself, and hard links behave alike, so the
// walking logic is tested here with real links.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/held_folder.h"
#include "platform/host_record.h"

namespace {
int ToDescriptor(void* handle) { return int(reinterpret_cast<intptr_t>(handle)) - 1; }
void* FromDescriptor(int fd) { return reinterpret_cast<void*>(static_cast<intptr_t>(fd + 1)); }

// The part as a NUL-terminated byte string; false for a name that is not one part.
bool PartText(const PartName& name, char* text) {
  if (name.length == 0 || name.length >= kPartUnits) return false;
  for (uint32_t i = 0; i < name.length; ++i) {
    if (name.units[i] == 0 || name.units[i] > 0xFF || name.units[i] == '/') return false;
    text[i] = char(name.units[i]);
  }
  text[name.length] = 0;
  return true;
}

PartKind KindOf(const struct stat& st) {
  if (S_ISLNK(st.st_mode)) return PartKind::Link;
  if (S_ISDIR(st.st_mode)) return PartKind::Folder;
  if (S_ISREG(st.st_mode)) return PartKind::File;
  return PartKind::Other;
}

PartKind Probe(int folder, const char* text) {
  struct stat st;
  if (fstatat(folder, text, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? PartKind::Missing : PartKind::Other;
  return KindOf(st);
}

uint32_t ErrorCode(int err) {
  switch (err) {
    case ENOENT: return 2;
    case EACCES: return 5;
    case EBUSY: return 32;
    default: return 31;
  }
}

std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// Whether inner is folder or lies below it.
bool IsSameOrBelow(const std::string& inner, const std::string& folder) {
  if (inner.compare(0, folder.size(), folder) != 0) return false;
  return inner.size() == folder.size() || folder == "/" || inner[folder.size()] == '/';
}
}  // namespace

FolderHandle HoldFolder(const char* path) {
  std::string p = HostPath(path);
  if (p.empty()) return nullptr;
  int fd = open(p.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return fd < 0 ? nullptr : FromDescriptor(fd);
}

FolderHandle HoldApplicationDataFolder() {
  const std::string& folder = Host().applicationData;
  return folder.empty() ? nullptr : HoldFolder(folder.c_str());
}

void ReleaseFolder(FolderHandle folder) {
  if (folder) close(ToDescriptor(folder));
}

bool IdentityOf(void* item, ItemIdentity* identity) {
  struct stat st;
  if (!item || fstat(ToDescriptor(item), &st) != 0) return false;
  identity->volume = uint64_t(st.st_dev);
  identity->file = uint64_t(st.st_ino);
  return true;
}

// POSIX has no sharing modes: a game folder's hold (forRun) is an ordinary one here.
FolderHandle HoldPart(FolderHandle folder, const PartName& name, bool create, PartKind* found, bool) {
  char text[kPartUnits];
  *found = PartKind::Other;
  if (!folder || !PartText(name, text)) return nullptr;
  // A folder the test says cannot be opened (no access: tests run as root, whom permissions do not stop).
  for (const std::string& refused : Host().unopenableFolders)
    if (refused == text) return nullptr;
  const int parent = ToDescriptor(folder);
  const bool made = create && mkdirat(parent, text, 0755) == 0;  // an existing part is looked at below
  Host().partOpens++;
  int fd = openat(parent, text, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    *found = made ? PartKind::Missing : PartKind::Folder;
    return FromDescriptor(fd);
  }
  *found = Probe(parent, text);
  if (*found == PartKind::Folder) *found = PartKind::Other;  // there, but it did not open
  return nullptr;
}

FileHandle CreatePartFile(FolderHandle folder, const PartName& name, PartKind* found, uint32_t* error) {
  char text[kPartUnits];
  *found = PartKind::Missing;
  *error = 31;
  if (!folder || !PartText(name, text)) return nullptr;
  if (!Host().openErrors.empty()) {
    *error = Host().openErrors.front();
    Host().openErrors.erase(Host().openErrors.begin());
    return nullptr;
  }
  // O_EXCL: a file, a folder or a link of that name (even one that leads nowhere) is never opened.
  int fd = openat(ToDescriptor(folder), text, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd >= 0) return reinterpret_cast<FileHandle>(static_cast<intptr_t>(fd + 1));
  *error = ErrorCode(errno);
  if (errno == EEXIST) *found = Probe(ToDescriptor(folder), text);
  if (*found == PartKind::Missing && errno == EEXIST) *found = PartKind::Other;
  return nullptr;
}

FileHandle OpenPartFile(FolderHandle folder, const PartName& name, PartKind* found, uint32_t* error) {
  char text[kPartUnits];
  *found = PartKind::Missing;
  *error = 31;
  if (!folder || !PartText(name, text)) return nullptr;
  int fd = openat(ToDescriptor(folder), text, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st;
  if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
    return reinterpret_cast<FileHandle>(static_cast<intptr_t>(fd + 1));
  *error = ErrorCode(fd >= 0 ? EACCES : errno);
  if (fd >= 0) close(fd);
  *found = Probe(ToDescriptor(folder), text);
  if (*found == PartKind::File) *found = PartKind::Missing;  // a file that did not open: *error tells
  return nullptr;
}

PartKind ProbePart(FolderHandle folder, const PartName& name) {
  char text[kPartUnits];
  if (!folder || !PartText(name, text)) return PartKind::Other;
  return Probe(ToDescriptor(folder), text);
}

DeleteResult DeletePartOnce(FolderHandle folder, const PartName& name, const ItemIdentity* expected) {
  char text[kPartUnits];
  if (!folder || !PartText(name, text)) return DeleteResult::Failed;
  if (Host().busyDeletes > 0) {
    --Host().busyDeletes;
    return DeleteResult::Busy;
  }
  const int parent = ToDescriptor(folder);
  PartKind kind = Probe(parent, text);
  if (kind == PartKind::Missing) return DeleteResult::Missing;
  if (Host().refuseLinkDeletion && kind == PartKind::Link) return DeleteResult::Refused;
  struct stat st;
  if (expected && (fstatat(parent, text, &st, AT_SYMLINK_NOFOLLOW) != 0 || uint64_t(st.st_dev) != expected->volume ||
                   uint64_t(st.st_ino) != expected->file))
    return DeleteResult::Swapped;
  // unlinkat never follows a link: a link goes as itself, as Windows deletes a reparse point.
  if (unlinkat(parent, text, kind == PartKind::Folder ? AT_REMOVEDIR : 0) == 0) return DeleteResult::Deleted;
  if (errno == ENOENT) return DeleteResult::Missing;
  if (errno == ENOTEMPTY || errno == EEXIST) return DeleteResult::NotEmpty;
  return DeleteResult::Failed;
}

bool ListFolder(FolderHandle folder, PartHandler onPart, void* context) {
  if (!folder) return false;
  int fd = dup(ToDescriptor(folder));
  if (fd < 0) return false;
  DIR* listing = fdopendir(fd);
  if (!listing) {
    close(fd);
    return false;
  }
  rewinddir(listing);
  while (dirent* entry = readdir(listing)) {
    const char* text = entry->d_name;
    if (text[0] == '.' && (text[1] == 0 || (text[1] == '.' && text[2] == 0))) continue;
    PartName name;
    if (!MakePartName(text, strlen(text), &name)) continue;
    PartKind kind = PartKind::Other;
    switch (entry->d_type) {
      case DT_LNK: kind = PartKind::Link; break;
      case DT_DIR: kind = PartKind::Folder; break;
      case DT_REG: kind = PartKind::File; break;
      default: kind = Probe(ToDescriptor(folder), text); break;
    }
    onPart(name, kind, context);
  }
  closedir(listing);
  return true;
}

bool MakePartName(const char* text, size_t length, PartName* name) {
  if (length == 0 || length >= kPartUnits) return false;
  for (size_t i = 0; i < length; ++i) name->units[i] = static_cast<unsigned char>(text[i]);
  name->length = uint32_t(length);
  return true;
}

void PartNameText(const PartName& name, char* text, size_t capacity) {
  if (capacity == 0) return;
  size_t n = 0;
  for (; n < name.length && n + 1 < capacity; ++n) text[n] = name.units[n] > 0xFF ? '?' : char(name.units[n]);
  text[n] = 0;
}

// The host's reserved folders are the ones a test names, and the root: a folder is reserved when it is
// one of them or holds one. One that is not there is compared as the test names it.
namespace {
bool HoldsReserved(const std::string& self) {
  for (const std::string& reserved : Host().reservedFolders) {
    std::string real = RealPath(reserved);
    if (real.empty()) real = reserved;
    if (IsSameOrBelow(real, self)) return true;
  }
  return false;
}
}  // namespace

bool IsReservedFolder(FolderHandle folder) {
  if (!folder) return false;
  std::string self = RealPath("/proc/self/fd/" + std::to_string(ToDescriptor(folder)));
  return self.empty() || self == "/" || HoldsReserved(self);
}

bool IsReservedBelow(FolderHandle folder, const char* below) {
  if (!folder) return false;
  std::string name = RealPath("/proc/self/fd/" + std::to_string(ToDescriptor(folder)));
  if (name.empty()) return true;
  for (const char* part = below; *part;) {
    size_t size = 0;
    while (part[size] && !IsPathSeparator(part[size])) ++size;
    if (size) {
      name += (name == "/" ? "" : "/") + std::string(part, size);
      if (HoldsReserved(name)) return true;
    }
    part += size;
    if (*part) ++part;
  }
  return false;
}
