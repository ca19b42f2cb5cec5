// The host back end of the run's log: a plain file opened for appending, as itself (as on Windows: a
// link at its name, a file with another name (a hard link) or anything but a plain file is refused).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>
#include <string>

#include "platform/host_record.h"
#include "platform/run_log.h"
#include "platform/text.h"

LogHandle SystemOpenLog(const char* path) {
  std::string p = HostPath(path);
  int fd = p.empty() ? -1 : open(p.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  struct stat st;
  if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1)) {
    close(fd);
    fd = -1;
  }
  return fd < 0 ? nullptr : reinterpret_cast<LogHandle>(static_cast<intptr_t>(fd + 1));
}

void SystemCloseLog(LogHandle log) { close(int(reinterpret_cast<intptr_t>(log)) - 1); }

bool SystemAppendLog(LogHandle log, const char* bytes, uint32_t count) {
  const int fd = int(reinterpret_cast<intptr_t>(log)) - 1;
  return write(fd, bytes, count) == ssize_t(count);
}

void SystemLogTime(char* text, size_t capacity) {
  time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  strftime(text, capacity, "%Y-%m-%d %H:%M:%S", &local);
}

void SystemLogProgram(char* text, size_t capacity) { FormatText(text, capacity, "host[%u]", unsigned(getpid())); }

bool SystemToUtf8(const char* text, char* utf8, size_t capacity) { return CopyText(utf8, capacity, text); }
